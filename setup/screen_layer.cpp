/*
 * Draws the menus, frames and messages of setup through conio and turns key presses into single
 * numbers. The menu and the error box both loop on read_key until Enter or Esc. Columns and rows
 * count from 1, as gotoxy takes them. The current colour is shared state: draw_frame leaves it
 * yellow, so text in another colour needs its colour set after a frame is drawn.
 */
#include "setup/screen_layer.h"

#include <algorithm>
#include <string>

#include "platform/dos/names.h"
#include "platform/screen/conio.h"

namespace setup {
namespace {

// Code page 437 double-line box characters.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

// The menu edges carry one of these at column 35; the plain one is edge.
constexpr std::string_view kMoreAbove = " \x18 more \x18 ";
constexpr std::string_view kMoreBelow = " \x19 more \x19 ";
// Ten characters long like the two markers above, so writing it wipes out a marker left by the
// previous draw.
constexpr std::string_view kPlainMarker = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr int kMarkerColumn = 35;

constexpr std::string_view kHelpArrows = "Use the Up and Down arrow keys to make your selection.";
constexpr std::string_view kHelpEnter = "Press Enter to select an item or press Esc to cancel Setup.";
constexpr std::string_view kErrorCaption = " Error ";
constexpr std::string_view kErrorPrompt = "Press Enter to continue or press Esc to cancel Setup";

// The 22-character title gives (80 - 22) / 2 = 29. From 79 characters on the result is 0 or less,
// which print_centred raises to column 1.
int centred_column(std::string_view text) { return (80 - static_cast<int>(text.size())) / 2; }

void put_at(int column, int row, std::string_view text) {
  conio::gotoxy(column, row);
  conio::cputs(text);
}

}  // namespace

// Extended keys arrive as a 0 followed by a scan code. Ordinary keys are upper-cased and stay
// within 0 to 255, so a scan code of 1 or more, giving 256 and up, cannot be mistaken for one.
int read_key() {
  int c = conio::getch();
  // 255, not 256: Up (scan 72) reads as 327.
  if (c == 0) return 255 + conio::getch();
  return static_cast<unsigned char>(dos::upper(static_cast<char>(c)));
}

void clear_rows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    conio::gotoxy(1, row);
    conio::clreol();
  }
}

void draw_frame(int left, int right, int top, int bottom, uint8_t colour) {
  conio::textcolor(colour);
  // Corners take the columns left and right themselves: a frame from 19 to 60 has 40 characters
  // between them. The max keeps a negative length from becoming a huge size_t.
  std::string edge(static_cast<size_t>(std::max(right - left - 1, 0)), kHorizontal);
  put_at(left, top, kTopLeft + edge + kTopRight);
  put_at(left, bottom, kBottomLeft + edge + kBottomRight);
  for (int row = top + 1; row < bottom; ++row) {
    put_at(left, row, std::string_view(&kVertical, 1));
    put_at(right, row, std::string_view(&kVertical, 1));
  }
  conio::textcolor(yellow);
}

void print_centred(int row, std::string_view text) { put_at(std::max(centred_column(text), 1), row, text); }

// The text takes the caller's colour, so it is printed before draw_frame changes it. One blank
// column stays on each side: the title fills columns 29 to 50 and its frame stands at 27 and 52.
void print_framed_centred(int row, std::string_view text, uint8_t frame_colour) {
  print_centred(row, text);
  int c = centred_column(text);
  draw_frame(c - 2, c + static_cast<int>(text.size()) + 1, row - 1, row + 1, frame_colour);
}

void print_rows(RowList rows, int first, int count, int column, int start_row) {
  for (int i = 0; i < count; ++i) {
    size_t index = static_cast<size_t>(first + i);
    // Positions outside the list are skipped, leaving whatever the screen shows there.
    if (first + i < 0 || index >= rows.size()) continue;
    put_at(column, start_row + i, rows[index]);
  }
}

int select_from_menu(int top, int bottom_limit, RowList rows, int initial) {
  const int n = static_cast<int>(rows.size());
  int width = 0;
  for (std::string_view r : rows) width = std::max(width, static_cast<int>(r.size()));
  const int left = (80 - width) / 2;
  // The row of the lower frame edge, one past the last visible row. With 17 rows, top 9 and limit
  // 20 it is 20, so 11 rows show at a time.
  const int bottom = std::min(top + n, bottom_limit);
  const int visible = bottom - top;

  draw_frame(left - 1, left + width, top - 1, bottom, light_magenta);

  // The inner max keeps the bounds valid for an empty list, where n - 1 would be -1.
  int selected = std::clamp(initial, 0, std::max(n - 1, 0));
  int key = 0;
  while (key != kKeyEnter && key != kKeyEsc) {
    // The selection keeps to the middle row while the list scrolls; the
    // window stops at either end.
    const int half = visible / 2;
    // With 17 rows and 11 visible, half is 5: rows 0 to 4 give first 0, row 8 gives 3, and from
    // row 12 on it stays at 6.
    int first = 0;
    if (selected < half)
      first = 0;
    else if (selected < n - half)
      first = selected - half;
    else
      first = n - visible;

    conio::textattr(kNormalAttr);
    print_rows(rows, first, visible, left, top);

    conio::textcolor(light_magenta);
    put_at(kMarkerColumn, top - 1, first > 0 ? kMoreAbove : kPlainMarker);
    put_at(kMarkerColumn, bottom, first < n - visible ? kMoreBelow : kPlainMarker);

    conio::textattr(kHighlightAttr);
    if (n > 0) put_at(left, top + selected - first, rows[static_cast<size_t>(selected)]);
    conio::textattr(kNormalAttr);

    key = read_key();
    if (key == kKeyUp && selected > 0) --selected;
    if (key == kKeyDown && selected < n - 1) ++selected;
  }

  // Runs under the normal attribute set before the key was read, so the highlight does not spread
  // into the cleared rows.
  clear_rows(top - 1, bottom);
  return key == kKeyEsc ? -1 : selected;
}

void show_help_lines() {
  clear_rows(22, 24);
  print_centred(22, kHelpArrows);
  print_centred(24, kHelpEnter);
}

int show_error_box(std::string_view message) {
  clear_rows(22, 24);
  conio::textcolor(light_red);
  print_framed_centred(23, message, light_magenta);
  conio::textcolor(red);
  // Written after the frame because it sits on the frame's top edge in row 22.
  put_at(37, 22, kErrorCaption);
  conio::textcolor(yellow);
  print_centred(25, kErrorPrompt);

  int key = 0;
  while (key != kKeyEnter && key != kKeyEsc) key = read_key();

  // Row 25 keeps the prompt until the screen is next cleared.
  show_help_lines();
  return key;
}

}  // namespace setup
