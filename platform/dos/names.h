// DOS name rules: which host names DOS can see, the 8.3 cut, and the
// wildcard match of find first / find next.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Capitals as DOS makes them: a to z only, every other byte as it stands.
// DOS names, drive letters, script keywords and labels all compare so.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper(std::string_view text);

// True when `name` is a valid DOS file name as it stands: at most 8
// characters, an optional dot and at most 3 more, only characters DOS allows.
// Host entries whose names fail this are invisible to DOS.
bool is_dos_name(std::string_view name);

// Turns a name as a program wrote it into the name DOS stores: capitals, the
// name part cut to 8 and the extension to 3. Empty when no valid name remains.
std::string dos_name(std::string_view name);

// MS-DOS wildcard match of `pattern` (the last component of a search, with *
// and ?) against the DOS name `name`; both compared without regard to case.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace dos
