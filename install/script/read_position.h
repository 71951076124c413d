// The read position: current, remaining and advance move together, so that
// current + advance is where reading goes on and remaining counts the bytes
// from current to the end of the text.
#pragma once

#include <cstdint>

#include "install/script/context.h"

inline const char* text_end(const ScriptContext* context) {
  return context->text_start + context->text_length;
}

// Reading goes on `distance` bytes after current. A distance past the end is
// held at the end: advance is 16-bit, and a wrapped value would resume inside
// the text instead of ending the script at the next read.
inline void set_advance(ScriptContext* context, int64_t distance) {
  const int64_t room = context->remaining > 0 ? context->remaining : 0;
  if (distance < 0) distance = 0;
  if (distance > room) distance = room;
  context->advance = static_cast<uint16_t>(distance);
}

// Reading goes on at `offset` bytes from the start of the text.
inline void read_from_start(ScriptContext* context, int64_t offset) {
  context->current = context->text_start;
  context->remaining = context->text_length;
  set_advance(context, offset);
}
