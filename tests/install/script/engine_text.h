// A script text held by a test, with a context reading it from its start.
#pragma once

#include <string>

#include "install/script/context.h"

struct ScriptText {
  explicit ScriptText(std::string s) : text(std::move(s)) {
    context.text_start = text.data();
    context.text_length = static_cast<int32_t>(text.size());
    context.current = context.text_start;
    context.remaining = context.text_length;
  }
  ScriptText(const ScriptText&) = delete;
  ScriptText& operator=(const ScriptText&) = delete;

  // Offset of current from the start of the text.
  long at() const { return context.current - context.text_start; }

  std::string text;
  ScriptContext context{};
};
