// Pictures of the in-memory screen (see picture.h): the CP437 bytes of a
// block of the grid, 0-based, shown as their glyphs.
#pragma once

#include <string>

#include "picture.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"

// The terminal shows a NUL as a blank; a picture shows it as ␀, so that it
// never passes for the blank it is not. Cells outside the grid show as �.
inline char32_t screen_glyph(int x, int y) {
  if (x < 0 || x >= screen::kColumns || y < 0 || y >= screen::kRows) return U'\uFFFD';
  uint8_t ch = screen::get(x, y).ch;
  return ch == 0 ? U'␀' : screen::cp437_to_unicode(ch);
}

inline std::string screen_picture(int x, int y, int width, int height) {
  return picture::draw(x, y, width, height, screen_glyph);
}

// Whole rows, from `top` to `bottom` inclusive.
inline std::string screen_rows(int top, int bottom) { return screen_picture(0, top, screen::kColumns, bottom - top + 1); }

// One row of a block as a plain string: the picture of a field, without its
// line feeds (so also without its trailing blanks).
inline std::string screen_line(int x, int y, int width) {
  std::string row = screen_picture(x, y, width, 1);
  return row.substr(1, row.size() - 2);
}
