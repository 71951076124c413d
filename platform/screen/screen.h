// The PC text screen: 80 x 25 cells, each a CP437 byte and a PC attribute
// (background in bits 4-6, foreground in bits 0-3), with a cursor that can be
// hidden. Everything draws into this one grid; a backend shows it and brings
// the keyboard and the mouse. One screen per program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace screen {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using Grid = Cell[kRows][kColumns];

enum class MouseAction { press, release, double_click, move };
struct MouseEvent {
  MouseAction action = MouseAction::press;
  int x = 0, y = 0;   // cell, 0-based
  int button = 1;     // 1 left, 2 right
};

struct Event {
  enum class Type { none, key, mouse, resize } type = Type::none;
  int key = 0;        // (scan << 8) | ascii, see keys.h
  MouseEvent mouse;
};

// What shows the grid and brings events. The terminal backend talks to the
// controlling terminal; the memory backend serves tests.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the grid; draws only what changed since the last call.
  virtual void present(const Grid& grid, int cursor_x, int cursor_y, bool cursor_visible) = 0;
  // Next event. timeout_ms 0 polls and returns false at once when nothing is
  // waiting; a positive timeout waits that long, -1 waits for ever.
  virtual bool next_event(Event& event, int timeout_ms) = 0;
  virtual void beep() = 0;
  // Hands the terminal back in its normal mode (for a child program) and
  // takes it again; resume() repaints everything.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // True for a real terminal (colour or not).
  virtual bool is_terminal() const = 0;
  virtual bool has_colour() const = 0;
  // True for a backend whose runs must repeat screen for screen (a replay):
  // the clock then shows a fixed time.
  virtual bool fixed_clock() const { return false; }
};

// Starts the screen on a backend (clears the grid to blank light grey on
// black). Stops it, giving the backend back to the caller.
void attach(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> detach();
bool attached();
Backend* backend();

// Drawing, 0-based, clipped to the grid.
void put(int x, int y, uint8_t ch, uint8_t attr);
Cell get(int x, int y);
void write(int x, int y, std::string_view text, uint8_t attr);
void fill(int x, int y, int width, int height, uint8_t ch, uint8_t attr);
void set_cursor(int x, int y);
int cursor_x();
int cursor_y();
void show_cursor(bool visible);
bool cursor_visible();
const Grid& grid();

// Reading back, for tests and for windows that save what lies under them.
std::string row_text(int y);                 // the 80 bytes of a row
std::string text_at(int x, int y, int width);
uint8_t attr_at(int x, int y);

// Pushes changed cells to the backend.
void flush();
// Next event from the backend (see Backend::next_event); flushes first.
bool next_event(Event& event, int timeout_ms);
void beep();

// DOS standard output written over the windows, at a console cursor of its
// own that starts at the top left: CP437 bytes in light grey on black;
// carriage return, line feed and backspace move the console cursor, a tab
// writes blanks to the next multiple of 8 columns, the bell beeps; a row wraps
// at column 80 and past the bottom row the whole grid scrolls up.
void console_write(std::string_view text);

// Monotonic milliseconds, for double clicks, the Esc wait and the clock.
uint64_t now_ms();

// The time of day as the programs show it, "HH:MM:SS": the host's local
// time, or 00:00:00 on a backend with a fixed clock.
std::string time_of_day();

}  // namespace screen
