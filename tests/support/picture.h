// A block of a screen as a picture: multi-line UTF-8 text with each glyph as
// itself, every row ended by a line feed and the first one preceded by one,
// so that a raw string literal shows the block as it stands on the screen:
//
//   EXPECT_EQ(screen_picture(12, 7, 20, 3), R"(
//   ╔ ≡  Insert disk  ╗
//   ║  Please insert  ║
//   ║                 ║
//   )");
//
// (in the test the rows start at the first column). A row ends at its last
// cell that is not a blank: the block's width is the caller's, so the blanks
// after it are still checked, and a picture never holds blanks that a reader
// cannot see. The in-memory screen draws its pictures through
// screen_picture.h, a tmux pane through tmux_pane.h.
#pragma once

#include <functional>
#include <string>

namespace picture {

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The block of `width` columns and `height` rows from (x, y), each cell
// drawn as glyph(column, row).
inline std::string draw(int x, int y, int width, int height, const std::function<char32_t(int, int)>& glyph) {
  std::string out = "\n";
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) append_utf8(out, glyph(column, row));
    while (out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

}  // namespace picture
