// The fixed buffers of the installer and its script engine, and the two ways
// a text goes into one. No write ever goes past a field. Include-free, so
// that a tool can read scripts without the installer under it.
#pragma once

#include <cstddef>
#include <cstring>

constexpr int kPathSize = 64;      // 63 characters and the NUL
constexpr int kLineSize = 80;      // tokens, arguments, dialog lines
constexpr int kArgSlots = 8;       // arguments of one statement
constexpr int kSelectionSlots = 17;  // PROMPT LIST answers, slots 0 to 16
constexpr int kListEntries = 40;   // PROMPT LIST entries; the last stays empty
constexpr int kListHeadings = 4;

// Copies `text` into a field of `size` bytes, cut to fit, NUL-terminated.
inline void copy_field(char* field, int size, const char* text) {
  if (size <= 0) return;
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memmove(field, text, n);
  field[n] = '\0';
}

// Appends `text` to a field; false (field unchanged) when it does not fit.
inline bool append_field(char* field, int size, const char* text) {
  const size_t have = strnlen(field, static_cast<size_t>(size));
  const size_t add = std::strlen(text);
  if (have + add + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(field + have, text, add + 1);
  return true;
}
