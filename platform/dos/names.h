// DOS name rules: which host names DOS can see, the 8.3 cut, the wildcard
// match of find first / find next, and how a path is spelt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Capitals as DOS makes them: a to z only, every other byte as it stands.
// DOS names, drive letters, script keywords and labels all compare so.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper(std::string_view text);

// True when `name` is a valid DOS file name as it stands: at most 8
// characters, an optional dot and at most 3 more, only characters DOS allows.
// Host entries whose names fail this are invisible to DOS.
bool is_dos_name(std::string_view name);

// The name under which DOS sees a host entry: its name in capitals, or empty
// when it is not a DOS name, which leaves the entry invisible to DOS.
std::string visible_name(std::string_view host_name);

// Turns a name as a program wrote it into the name DOS stores: capitals, the
// name part cut to 8 and the extension to 3. Empty when no valid name remains.
std::string dos_name(std::string_view name);

// MS-DOS wildcard match of `pattern` (the last component of a search, with *
// and ?) against the DOS name `name`; both compared without regard to case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// A path is an optional drive ("X:"), then names separated by `\` or `/`,
// which DOS takes alike.
constexpr std::string_view kSeparators = "\\/";
constexpr bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

// Drives are the letters A to Z, in either case, numbered from 1 for A as DOS
// numbers them; 0 stands for what is not a drive.
constexpr int kDriveCount = 26;
constexpr int drive_number(char letter) {
  char c = upper(letter);
  return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}
constexpr char drive_letter(int number) {
  return number >= 1 && number <= kDriveCount ? static_cast<char>('A' + number - 1) : '\0';
}

// The drive that `path` names at its front, as a number (0 when it names
// none); `rest` gets what follows the colon, or the whole path.
int drive_prefix(std::string_view path, std::string_view& rest);

// The names of `path` between its separators, empty ones left out.
std::vector<std::string_view> components(std::string_view path);

// The extension of the last name of `path` (what follows its dot), or nothing
// when that name has no dot.
std::optional<std::string_view> extension(std::string_view path);

// A directory as DOS gives it, from its names: "\\" for the root, else
// "\\GAMES\\DEMO" without a trailing backslash.
std::string join_names(const std::vector<std::string>& names);

}  // namespace dos
