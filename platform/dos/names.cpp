#include "platform/dos/names.h"

#include <array>

namespace dos {
namespace {

// Letters, digits and the punctuation DOS allows in a name. Bytes above 127
// are refused: host names are UTF-8, which has no DOS spelling.
bool is_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// A name as DOS keeps it in a directory entry: 8 places of name and 3 of
// extension, padded with blanks.
using Places = std::array<char, 11>;

// A search pattern in 11 places: a character takes the next place of its field
// (past the field's end it is dropped), a dot blanks the extension and moves on
// to it, and `*` fills every place from the current one to the end with `?`,
// dropping what follows it in the same field.
Places pattern_places(std::string_view pattern) {
  Places p;
  p.fill(' ');
  size_t pos = 0;
  size_t end = 8;  // end of the current field
  bool starred = false;
  for (char c : pattern) {
    if (c == '.') {
      for (size_t i = 8; i < 11; ++i) p[i] = ' ';
      pos = 8;
      end = 11;
      starred = false;
    } else if (starred) {
      continue;
    } else if (c == '*') {
      for (size_t i = pos; i < 11; ++i) p[i] = '?';
      starred = true;
    } else if (pos < end) {
      p[pos++] = upper(c);
    }
  }
  return p;
}

}  // namespace

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

bool is_dos_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is no stored name
  for (char c : base) if (!is_name_char(c)) return false;
  for (char c : ext) if (!is_name_char(c)) return false;
  return true;
}

std::string dos_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return {};
  for (char c : base) if (!is_name_char(c)) return {};
  for (char c : ext) if (!is_name_char(c)) return {};
  std::string out;
  for (char c : base.substr(0, 8)) out += upper(c);
  if (!ext.empty()) {
    out += '.';
    for (char c : ext.substr(0, 3)) out += upper(c);
  }
  return out;
}

int drive_prefix(std::string_view path, std::string_view& rest) {
  if (path.size() >= 2 && path[1] == ':')
    if (int number = drive_number(path[0])) {
      rest = path.substr(2);
      return number;
    }
  rest = path;
  return 0;
}

std::string join_names(const std::vector<std::string>& names) {
  if (names.empty()) return "\\";
  std::string out;
  for (const auto& n : names) out += "\\" + n;
  return out;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  Places p = pattern_places(pattern);
  // A stored name has no wildcards, so the same filling gives its places.
  Places n = pattern_places(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace dos
