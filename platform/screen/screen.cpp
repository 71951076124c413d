/*
 * Keeps the screen as one grid of cells in a single state for the whole program and hands it to
 * the attached backend. Drawing calls change only the grid; flush presents it, and next_event
 * flushes first, so a wait never begins with an outdated screen. Console output goes into the same
 * grid but keeps a position of its own, apart from the cursor that is presented. Without a backend
 * the grid can still be drawn on and read, while next_event returns false at once.
 */
#include "platform/screen/screen.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/screen/internal.h"

namespace screen {
namespace {

struct State {
  std::unique_ptr<Backend> backend;
  Grid grid;
  int cursor_x = 0, cursor_y = 0;
  bool cursor_visible = true;
  int console_x = 0, console_y = 0;
};

State& state() {
  static State s;
  return s;
}

bool inside(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

// The BIOS teletype: a character in the last column moves the cursor to the
// start of the next row at once, and a move below the bottom row scrolls.
void console_wrap(State& s) {
  if (s.console_x >= kColumns) {
    s.console_x = 0;
    ++s.console_y;
  }
  // Comes after the column check, which may itself have moved the position below the bottom row.
  if (s.console_y >= kRows) {
    internal::scroll_grid_up(0x07);
    s.console_y = kRows - 1;
  }
}

void console_put(State& s, uint8_t ch) {
  // Needs a position inside the grid; console_wrap restores that after each character.
  s.grid[s.console_y][s.console_x++] = Cell{ch, 0x07};
  console_wrap(s);
}

}  // namespace

void attach(std::unique_ptr<Backend> b) {
  State& s = state();
  s.backend = std::move(b);
  std::fill(&s.grid[0][0], &s.grid[0][0] + kRows * kColumns, Cell{});
  s.cursor_x = s.cursor_y = 0;
  s.cursor_visible = true;
  s.console_x = s.console_y = 0;
  internal::reset_conio();
}

// The move leaves the state's pointer null, so attached() is false from here on.
std::unique_ptr<Backend> detach() { return std::move(state().backend); }
bool attached() { return state().backend != nullptr; }
Backend* backend() { return state().backend.get(); }

void put(int x, int y, uint8_t ch, uint8_t attr) {
  if (inside(x, y)) state().grid[y][x] = Cell{ch, attr};
}

Cell get(int x, int y) { return inside(x, y) ? state().grid[y][x] : Cell{}; }

void write(int x, int y, std::string_view text, uint8_t attr) {
  for (char c : text) put(x++, y, static_cast<uint8_t>(c), attr);
}

void fill(int x, int y, int width, int height, uint8_t ch, uint8_t attr) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The right edge is taken from the unclipped x: x = -2 with width 5 fills columns 0 to 2. A
  // negative size counts as 0.
  int x1 = std::min(x + std::max(width, 0), kColumns), y1 = std::min(y + std::max(height, 0), kRows);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) state().grid[row][col] = Cell{ch, attr};
}

void set_cursor(int x, int y) {
  state().cursor_x = x;
  state().cursor_y = y;
}
int cursor_x() { return state().cursor_x; }
int cursor_y() { return state().cursor_y; }
void show_cursor(bool visible) { state().cursor_visible = visible; }
bool cursor_visible() { return state().cursor_visible; }
const Grid& grid() { return state().grid; }

std::string text_at(int x, int y, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) {
    // Cells off the grid are left out, so the result can be shorter than `width`.
    if (!inside(x + i, y)) continue;
    out += static_cast<char>(state().grid[y][x + i].ch);
  }
  return out;
}

std::string row_text(int y) { return text_at(0, y, kColumns); }

uint8_t attr_at(int x, int y) { return get(x, y).attr; }

void flush() {
  State& s = state();
  if (!s.backend) return;
  // A cursor off the grid cannot be shown.
  bool visible = s.cursor_visible && inside(s.cursor_x, s.cursor_y);
  s.backend->present(s.grid, s.cursor_x, s.cursor_y, visible);
}

bool next_event(Event& event, int timeout_ms) {
  if (!state().backend) return false;
  flush();
  return state().backend->next_event(event, timeout_ms);
}

void beep() {
  if (state().backend) state().backend->beep();
}

void console_write(std::string_view text) {
  State& s = state();
  for (char c : text) {
    switch (c) {
      case '\r': s.console_x = 0; break;
      // Moves down and keeps the column; a new line from the left edge needs '\r' too.
      case '\n': ++s.console_y; break;
      case '\b':
        if (s.console_x > 0) --s.console_x;
        break;
      case '\a': beep(); continue;
      case '\t':  // DOS expands a tab into blanks up to the next multiple of 8
        // Writes at least one blank: column 3 gets five, column 8 gets eight. A wrap at the row's
        // end sets column 0, which also ends the loop.
        do console_put(s, ' ');
        while (s.console_x % 8 != 0);
        continue;
      default: console_put(s, static_cast<uint8_t>(c)); continue;
    }
    console_wrap(s);
  }
}

void internal::scroll_grid_up(uint8_t attr) {
  Grid& g = state().grid;
  // Source and target overlap, hence memmove.
  std::memmove(&g[0][0], &g[1][0], sizeof(Cell) * kColumns * (kRows - 1));
  std::fill(&g[kRows - 1][0], &g[kRows - 1][0] + kColumns, Cell{' ', attr});
}

uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string time_of_day() {
  // Keeps the real time off the screens of a replay, so that its transcript does not change with
  // the hour.
  if (state().backend && state().backend->fixed_clock()) return "00:00:00";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[9];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace screen
