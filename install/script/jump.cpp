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

// Whether the needle, colon included, ends at `colon`, case of A to Z aside.
bool ends_at(const char* colon, const char* needle, int32_t size) {
  const char* start = colon - (size - 1);
  int32_t k = 0;
  while (k < size - 1 && dos::upper(start[k]) == dos::upper(needle[k])) ++k;
  return k == size - 1;
}

// The needle ends in its colon, and colons are few in a script: each one is
// a place where the needle may end, looked at in order.
int32_t find_needle(const char* text, int32_t length, const char* needle, int32_t size) {
  if (size > length) return -1;
  const char* end = text + length;
  for (const char* colon = text + size - 1; colon < end; ++colon) {
    colon = static_cast<const char*>(std::memchr(colon, ':', static_cast<size_t>(end - colon)));
    if (colon == nullptr) break;
    if (ends_at(colon, needle, size)) return static_cast<int32_t>(colon - (size - 1) - text);
  }
  return -1;
}

// The same search over the colons found beforehand.
int32_t find_among(const char* text, const std::vector<int32_t>& colons, const char* needle, int32_t size) {
  for (const int32_t colon : colons) {
    if (colon >= size - 1 && ends_at(text + colon, needle, size)) return colon - (size - 1);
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

LabelIndex::LabelIndex(const char* text, int32_t length) : text_(text) {
  for (int32_t i = 0; i < length; ++i)
    if (text[i] == ':') colons_.push_back(i);
}

int32_t LabelIndex::find(const char* label) const {
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  return find_among(text_, colons_, needle, size);
}

int32_t LabelIndex::target(const char* label) const {
  char needle[kLineSize + 1];
  const int32_t size = make_needle(label, needle);
  const int32_t found = find_among(text_, colons_, needle, size);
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
