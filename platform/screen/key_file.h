// Key files: the keys of a run, written down so that it can be replayed.
// One key or one text per line, in UTF-8:
//
//   # a comment, on a line of its own
//   Enter                 a key by its name; a comment may follow it
//   "C:\GAMES"            typed characters, each a key in turn
//
// The names: Enter, Esc, Tab, Shift-Tab, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, Backspace, F1 to F12, Alt-A to Alt-Z and Ctrl-A to
// Ctrl-Z, in any case. A text runs from its opening double quote to the
// first double quote that only blanks or a comment follow, so it may hold
// double quotes itself; its characters are those of code page 437 that a
// key types (no control characters: those are keys with names).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screen {

struct KeyFileError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in bytes
  std::string message;
};

// The keys of a key file, in order; false with the first fault when a line
// cannot be read.
bool read_key_file(std::string_view text, std::vector<int>& keys, KeyFileError& error);

// The name of a key in a key file ("Enter", "Alt-O", "F12"); empty for a key
// that types a character, and for one that a key file cannot hold.
std::string key_name(int key);

// The CP437 byte that the key types, for a text line, or -1.
int typed_character(int key);

// How a key stands in a key file and in a transcript: its name, or the
// character it types in quotes ("\"a\""); empty when a key file cannot hold it.
std::string key_label(int key);

// UTF-8 of a Unicode character.
void append_utf8(std::string& out, char32_t c);

}  // namespace screen
