// The script's character classes.
#pragma once

namespace script {

// White space is exactly tab, line feed, vertical tab, form feed, carriage
// return and space; every other byte is an ordinary character.
inline bool is_space(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Keywords and labels compare without regard to the case of A to Z only.
inline char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace script
