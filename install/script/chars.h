// The script's character classes.
#pragma once

namespace script {

// White space is exactly tab, line feed, vertical tab, form feed, carriage
// return and space; every other byte is an ordinary character.
inline bool is_space(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

}  // namespace script
