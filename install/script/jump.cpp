#include "install/script/jump.h"

#include <cstring>

#include "install/script/read_position.h"
#include "platform/dos/names.h"

namespace {

// "label:" in `needle`, the label cut as an argument slot cuts it; its length.
int32_t make_needle(const char* label, char (&needle)[kLineSize + 1]) {
  copy_field(needle, kLineSize, label);
  const auto size = static_cast<int32_t>(std::strlen(needle));
  needle[size] = ':';
  needle[size + 1] = '\0';
  return size + 1;
}

// The needle ends in its colon, and colons are few in a script: each one is
// a place where the needle may end, looked at in order.
int32_t find_needle(const char* text, int32_t length, const char* needle, int32_t size) {
  if (size > length) return -1;
  const char* end = text + length;
  for (const char* colon = text + size - 1; colon < end;) {
    colon = static_cast<const char*>(std::memchr(colon, ':', static_cast<size_t>(end - colon)));
    if (colon == nullptr) break;
    const char* start = colon - (size - 1);
    int32_t k = 0;
    while (k < size - 1 && dos::upper(start[k]) == dos::upper(needle[k])) ++k;
    if (k == size - 1) return static_cast<int32_t>(start - text);
    ++colon;
  }
  return -1;
}

}  // namespace

int32_t find_label(const char* text, int32_t length, const char* label) {
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  return find_needle(text, length, needle, size);
}

int32_t jump_target(const char* text, int32_t length, const char* label) {
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  const int32_t found = find_needle(text, length, needle, size);
  return found >= 0 ? found + size : -1;
}

bool jump_to_label(ScriptContext* context, const char* label) {
  context->saved_current = context->current;
  context->saved_remaining = context->remaining;
  context->saved_advance = context->advance;

  // A label that is not there ends the script at the next read.
  const int32_t target = jump_target(context->text_start, context->text_length, label);
  read_from_start(context, target >= 0 ? target : context->text_length);
  return target >= 0;
}

void return_to_saved(ScriptContext* context) {
  // Before any jump there is no position to go back to.
  if (context->saved_current == nullptr) return;
  context->current = context->saved_current;
  context->remaining = context->saved_remaining;
  context->advance = context->saved_advance;
}
