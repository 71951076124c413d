/*
 * Turns the text of a key file into key codes, and key codes back into the names and quoted
 * characters that such a file holds. Reading goes line by line: a line gives one named key, or one
 * key for each character of a quoted text, decoded from UTF-8 and mapped to CP437 on the way. Keys
 * gather in the caller's vector until the end or the first fault. Names are looked up and given
 * out from the same table, so a name written for a key reads back as that key.
 */
#include "platform/screen/key_file.h"

#include <cstdio>

#include "platform/screen/keys.h"
#include "platform/screen/terminal.h"

namespace screen {
namespace {

struct NamedKey {
  std::string_view name;
  int key;
};

// Searched in order: Backspace, Tab and Enter come before the Ctrl letters
// that type the same keys.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", KEY_ENTER}, {"Esc", KEY_ESC},     {"Tab", KEY_TAB},       {"Shift-Tab", KEY_SHIFT_TAB},
    {"Up", KEY_UP},       {"Down", KEY_DOWN},   {"Left", KEY_LEFT},     {"Right", KEY_RIGHT},
    {"Home", KEY_HOME},   {"End", KEY_END},     {"PgUp", KEY_PGUP},     {"PgDn", KEY_PGDN},
    {"Ins", KEY_INS},     {"Del", KEY_DEL},     {"Backspace", KEY_BACKSPACE},
    {"F1", KEY_F1},       {"F2", key_code(0, scan_f2)}, {"F3", key_code(0, scan_f3)},
    {"F4", key_code(0, scan_f4)}, {"F5", key_code(0, scan_f5)}, {"F6", key_code(0, scan_f6)},
    {"F7", key_code(0, scan_f7)}, {"F8", key_code(0, scan_f8)}, {"F9", key_code(0, scan_f9)},
    {"F10", KEY_F10},     {"F11", KEY_F11},     {"F12", KEY_F12},
};

constexpr std::string_view kAlt = "Alt-";
constexpr std::string_view kCtrl = "Ctrl-";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The key a name stands for, or 0.
int key_of_name(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (same_name(k.name, name)) return k.key;
  for (std::string_view prefix : {kAlt, kCtrl}) {
    // The prefix must be followed by exactly one character, so "Alt-F1" matches neither prefix and
    // ends as unknown.
    if (name.size() != prefix.size() + 1 || !same_name(name.substr(0, prefix.size()), prefix)) continue;
    const char letter = name.back();
    // Refuses "Alt-1" and the like before the arithmetic below, which holds for letters only.
    if (letter_scan(letter) == 0) return 0;
    if (prefix == kAlt) return alt_key(letter);
    // Ctrl-C gives 'c' - 'a' + 1 = 3. char_key folds some codes into named keys: Ctrl-M is 13 and
    // comes out as Enter.
    return char_key(static_cast<char>(lower(letter) - 'a' + 1));
  }
  return 0;
}

// One UTF-8 character from `text` at `at`, moving `at` past it; false for
// bytes that are not UTF-8.
bool next_utf8(std::string_view text, size_t& at, char32_t& out) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // Bytes 0x80 to 0xC1 and those above 0xF4 can start no valid character and get length 0.
  const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The mask keeps the payload of the lead byte. For C3 A9 it is 0x1F, leaving 3; the loop then
  // makes (3 << 6) | 0x29 = 0xE9.
  char32_t code = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (int i = 1; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return false;
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not UTF-8.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // The upper limit is still needed for a lead of F4: F4 90 80 80 decodes to 0x110000.
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
  at += length;
  out = code;
  return true;
}

// Reads one line (without its line end) into `keys`.
bool read_line(std::string_view line, std::vector<int>& keys, KeyFileError& error) {
  // Sets only the column, from a byte offset; read_key_file adds the line number.
  auto fail = [&](size_t at, std::string message) {
    error.column = static_cast<int>(at) + 1;
    error.message = std::move(message);
    return false;
  };
  size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  if (at == line.size() || line[at] == '#') return true;

  // What may follow a key or a text: blanks, then nothing or a comment.
  auto only_comment_after = [&](size_t from) {
    while (from < line.size() && is_blank(line[from])) ++from;
    return from == line.size() || line[from] == '#';
  };

  if (line[at] != '"') {
    size_t end = at;
    while (end < line.size() && !is_blank(line[end]) && line[end] != '#') ++end;
    const std::string_view name = line.substr(at, end - at);
    const int key = key_of_name(name);
    if (key == 0) return fail(at, "unknown key '" + std::string(name) + "'");
    // When this check fails, something other than a blank stands before the line's end, so the
    // loop below needs no bound, and the column points at that character.
    if (!only_comment_after(end)) {
      while (is_blank(line[end])) ++end;
      return fail(end, "only a comment may follow a key");
    }
    keys.push_back(key);
    return true;
  }

  const size_t open = at;
  size_t close = std::string_view::npos;
  // In "say "hi"" the quotes around hi are each followed by more text, so the search passes them
  // and closes at the last one.
  for (size_t q = line.find('"', open + 1); q != std::string_view::npos; q = line.find('"', q + 1)) {
    if (only_comment_after(q + 1)) {
      close = q;
      break;
    }
  }
  if (close == std::string_view::npos) return fail(open, "a text needs a closing '\"' at the end of its line");
  if (close == open + 1) return fail(open, "an empty text types no key");
  for (size_t i = open + 1; i < close;) {
    const size_t here = i;
    char32_t c = 0;
    // Cutting the line at the closing quote keeps a broken sequence from swallowing it; keeping
    // the line's start makes i a column offset as well. next_utf8 moves i, so the loop has no step
    // of its own.
    if (!next_utf8(line.substr(0, close), i, c)) return fail(here, "bytes that are not UTF-8");
    // char_key would turn some of these into Enter, Tab or Backspace, which a key file holds by
    // name.
    if (c < 0x20 || c == 0x7F) return fail(here, "a control character in a text: write it as a key name");
    const int byte = unicode_to_cp437(c);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return fail(here, std::string("the character ") + code + " is not in code page 437");
    }
    keys.push_back(char_key(static_cast<char>(byte)));
  }
  return true;
}

}  // namespace

// After a fault `keys` still holds what was read before it, even the first characters of the
// faulty text, so it counts only when the result is true.
bool read_key_file(std::string_view text, std::vector<int>& keys, KeyFileError& error) {
  keys.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The test for npos matters: npos + 1 wraps to 0, and the last line would be read again for
    // ever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || is_blank(line.back()))) line.remove_suffix(1);
    if (!read_line(line, keys, error)) {
      error.line = number;
      return false;
    }
  }
  return true;
}

std::string key_name(int key) {
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return std::string(k.name);
  // The table is searched first, so 13 with Enter's scan code is named Enter and not Ctrl-M.
  if (const char letter = alt_letter(key)) return std::string(kAlt) + static_cast<char>(letter - 'a' + 'A');
  const uint8_t ascii = key_ascii(key);
  // The scan code must be the one char_key gives, or the name would read back as another key. Code
  // 3 with the scan code of C gives 'A' + 3 - 1, "Ctrl-C".
  if (ascii >= 1 && ascii <= 26 && char_key(static_cast<char>(ascii)) == key)
    return std::string(kCtrl) + static_cast<char>('A' + ascii - 1);
  return {};
}

int typed_character(int key) {
  const uint8_t ascii = key_ascii(key);
  if (ascii < 0x20 || ascii == 0x7F) return -1;
  // The same ASCII code under a different scan code is another keystroke, which a quoted character
  // could not give back.
  return char_key(static_cast<char>(ascii)) == key ? ascii : -1;
}

std::string key_label(int key) {
  const int c = typed_character(key);
  if (c < 0) return key_name(key);
  std::string out = "\"";
  append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
  return out + "\"";
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // Lead byte, then six bits a byte, most significant first.
  const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  // 0xE9 has one tail byte: 0xC0 | 3 gives C3, then 0x80 | 0x29 gives A9.
  out += static_cast<char>(kLead[tail] | (c >> (6 * tail)));
  for (int i = tail - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
}

}  // namespace screen
