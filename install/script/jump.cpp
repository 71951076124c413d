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

int32_t find_needle(const char* text, int32_t length, const char* needle, int32_t size) {
  for (int32_t i = 0; i + size <= length; ++i) {
    int32_t k = 0;
    while (k < size && dos::upper(text[i + k]) == dos::upper(needle[k])) ++k;
    if (k == size) return i;
  }
  return -1;
}

}  // namespace

int32_t find_label(const char* text, int32_t length, const char* label) {
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  return find_needle(text, length, needle, size);
}

bool jump_to_label(ScriptContext* context, const char* label) {
  context->saved_current = context->current;
  context->saved_remaining = context->remaining;
  context->saved_advance = context->advance;

  // Reading goes on just after the colon. A label that is not there ends the
  // script at the next read.
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  const int32_t found = find_needle(context->text_start, context->text_length, needle, size);
  read_from_start(context, int64_t{found >= 0 ? found : context->text_length} + size);
  return found >= 0;
}

void return_to_saved(ScriptContext* context) {
  // Before any jump there is no position to go back to.
  if (context->saved_current == nullptr) return;
  context->current = context->saved_current;
  context->remaining = context->saved_remaining;
  context->advance = context->saved_advance;
}
