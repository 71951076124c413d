#include "platform/dos/names.h"

#include <algorithm>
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

bool are_name_chars(std::string_view text) { return std::all_of(text.begin(), text.end(), is_name_char); }

// A name split at its first dot into the name part and the extension.
struct Split {
  std::string_view base, ext;
  bool dot = false;
};

Split split_name(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

// A name as DOS keeps it in a directory entry: 8 places of name and 3 of
// extension, padded with blanks.
constexpr size_t kNamePlaces = 8;
constexpr size_t kExtensionPlaces = 3;
constexpr size_t kPlaces = kNamePlaces + kExtensionPlaces;
using Places = std::array<char, kPlaces>;

// A search pattern in 11 places: a character takes the next place of its field
// (past the field's end it is dropped), a dot blanks the extension and moves on
// to it, and `*` fills every place from the current one to the end with `?`,
// dropping what follows it in the same field.
Places pattern_places(std::string_view pattern) {
  Places p;
  p.fill(' ');
  size_t pos = 0;
  size_t end = kNamePlaces;  // end of the current field
  bool starred = false;
  for (char c : pattern) {
    if (c == '.') {
      for (size_t i = kNamePlaces; i < kPlaces; ++i) p[i] = ' ';
      pos = kNamePlaces;
      end = kPlaces;
      starred = false;
    } else if (starred) {
      continue;
    } else if (c == '*') {
      for (size_t i = pos; i < kPlaces; ++i) p[i] = '?';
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
  const Split s = split_name(name);
  if (s.base.empty() || s.base.size() > kNamePlaces || s.ext.size() > kExtensionPlaces) return false;
  if (s.dot && s.ext.empty()) return false;  // "NAME." is no stored name
  return are_name_chars(s.base) && are_name_chars(s.ext);
}

std::string visible_name(std::string_view host_name) {
  return is_dos_name(host_name) ? upper(host_name) : std::string{};
}

std::string dos_name(std::string_view name) {
  const Split s = split_name(name);
  // A second dot is no name character, so "A.B.C" has no stored name.
  if (s.base.empty() || !are_name_chars(s.base) || !are_name_chars(s.ext)) return {};
  std::string out = upper(s.base.substr(0, kNamePlaces));
  if (!s.ext.empty()) out.append(".").append(upper(s.ext.substr(0, kExtensionPlaces)));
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

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (i > start) out.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

std::optional<std::string_view> extension(std::string_view path) {
  std::string_view rest;
  drive_prefix(path, rest);
  const size_t cut = rest.find_last_of(kSeparators);
  const Split s = split_name(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
  return s.dot ? std::optional<std::string_view>(s.ext) : std::nullopt;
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
  for (size_t i = 0; i < kPlaces; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace dos
