/*
 * Offers console calls that count from 1 on top of a screen grid that counts from 0. The cursor is
 * kept by the screen layer; the state held here is the current attribute and one pending scan
 * code. Text passes through putch, which writes a cell and lets advance() wrap or scroll, while
 * getch draws keys from the screen's events.
 */
#include "platform/screen/conio.h"

#include "platform/screen/internal.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"

namespace conio {
namespace {

uint8_t g_attr = 0x07;
int g_pending_scan = -1;  // the scan code that the next getch gives

void advance() {
  int x = screen::cursor_x() + 1, y = screen::cursor_y();
  if (x >= screen::kColumns) {
    x = 0;
    ++y;
  }
  // Filling the bottom right cell scrolls at once, so the cursor is never set below the last row.
  if (y >= screen::kRows) {
    screen::internal::scroll_grid_up(g_attr);
    y = screen::kRows - 1;
  }
  screen::set_cursor(x, y);
}

}  // namespace

void gotoxy(int column, int row) {
  // conio ignores a position off the screen.
  if (column < 1 || column > screen::kColumns || row < 1 || row > screen::kRows) return;
  screen::set_cursor(column - 1, row - 1);
}

int wherex() { return screen::cursor_x() + 1; }
int wherey() { return screen::cursor_y() + 1; }

void textattr(uint8_t attribute) { g_attr = attribute; }
// With 0x17 current, a foreground of 0x0E gives 0x1E.
void textcolor(uint8_t foreground) { g_attr = static_cast<uint8_t>((g_attr & 0xF0) | (foreground & 0x0F)); }
uint8_t current_attr() { return g_attr; }

void putch(char c) {
  int x = screen::cursor_x(), y = screen::cursor_y();
  switch (c) {
    case '\r': screen::set_cursor(0, y); return;
    // A line feed keeps the column; only \r returns it to 0.
    case '\n':
      if (y + 1 >= screen::kRows) {
        screen::internal::scroll_grid_up(g_attr);
        screen::set_cursor(x, screen::kRows - 1);
      } else {
        screen::set_cursor(x, y + 1);
      }
      return;
    case '\b':
      if (x > 0) screen::set_cursor(x - 1, y);
      return;
    case '\a': screen::beep(); return;
    default:
      screen::put(x, y, static_cast<uint8_t>(c), g_attr);
      advance();
  }
}

void cputs(std::string_view text) {
  for (char c : text) putch(c);
}

void clreol() {
  int x = screen::cursor_x(), y = screen::cursor_y();
  screen::fill(x, y, screen::kColumns - x, 1, ' ', g_attr);
}

void clrscr() {
  screen::fill(0, 0, screen::kColumns, screen::kRows, ' ', g_attr);
  screen::set_cursor(0, 0);
}

void hide_cursor() { screen::show_cursor(false); }
void show_cursor() { screen::show_cursor(true); }

int getch() {
  // Cleared before it is returned, so the second half of an extended key is given once, ahead of
  // any new event.
  if (g_pending_scan >= 0) {
    int scan = g_pending_scan;
    g_pending_scan = -1;
    return scan;
  }
  screen::Event e;
  while (screen::next_event(e, -1)) {
    // Other events are taken and dropped while waiting.
    if (e.type != screen::Event::Type::key) continue;
    uint8_t ascii = screen::key_ascii(e.key);
    if (ascii == 0) {
      g_pending_scan = screen::key_scan(e.key);
      return 0;
    }
    return ascii;
  }
  // No key can come any more: reads as Esc, so that every prompt ends.
  return 27;
}

}  // namespace conio

namespace screen::internal {

// Also forgets a half-read extended key, which the next getch would otherwise return.
void reset_conio() {
  conio::g_attr = 0x07;
  conio::g_pending_scan = -1;
}

}  // namespace screen::internal
