// The setup program's screen layer: colours, frames, centred texts, the
// scrolling selection menu, the help lines and the error box. Rows and
// columns count from 1; every write goes to the cursor in the current
// attribute.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace setup {

using RowList = std::span<const std::string_view>;

// PC attributes: background in bits 4-6, foreground in bits 0-3.
constexpr uint8_t kNormalAttr = 0x1E;     // yellow on blue
constexpr uint8_t kHighlightAttr = 0x4E;  // yellow on red

enum Colour : uint8_t {
  red = 4,
  cyan = 3,
  light_red = 12,
  light_magenta = 13,
  yellow = 14,
  white = 15,
};

// Keys as read_key gives them: an extended key is 255 plus its scan code.
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyUp = 255 + 72;
constexpr int kKeyDown = 255 + 80;

// One key without echo: a character in upper case, or 255 + the scan code of
// an extended key.
int read_key();

// Clears rows first..last, both included, across the whole width.
void clear_rows(int first, int last);

// A double-line frame in `colour` with its corners on these columns and rows;
// the inside is left alone and the foreground is yellow afterwards.
void draw_frame(int left, int right, int top, int bottom, uint8_t colour);

// The text at column (80 - length) / 2 of `row`.
void print_centred(int row, std::string_view text);

// print_centred, then a frame in `frame_colour` one blank column away from the
// text on each side, from the row above to the row below.
void print_framed_centred(int row, std::string_view text, uint8_t frame_colour);

// `count` entries of `rows` from `first`, one per screen row from `start_row`,
// each at `column`.
void print_rows(RowList rows, int first, int count, int column, int start_row);

// Runs a framed menu of `rows` with its first row on screen row `top` and its
// bottom edge on row `bottom_limit` at the most, opening on `initial`. Up and
// Down move (no wrap), Enter chooses. Returns the chosen index, or -1 on Esc.
// The menu area is cleared when it returns.
int select_from_menu(int top, int bottom_limit, RowList rows, int initial);

// Puts the two help lines on rows 22 and 24 (rows 22-24 cleared first).
void show_help_lines();

// Shows `message` in the error box on rows 22-25 until Enter or Esc, then
// puts the help lines back. Returns kKeyEnter or kKeyEsc.
int show_error_box(std::string_view message);

}  // namespace setup
