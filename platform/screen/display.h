// The grid on a terminal, without curses: the display keeps what the
// terminal shows, sends only the cells that changed, maps the PC colours to
// what the terminal has and the CP437 bytes to their glyphs, stands the grid
// centred in a larger terminal with the rest blank, and shows a message
// while the terminal is smaller than the grid. It writes through a
// TerminalWriter, which the terminal backend implements with curses and
// tests with a recording fake.
#pragma once

#include <string_view>

#include "platform/screen/screen.h"

namespace screen {

// How a terminal shows the 16 PC colours.
enum class ColourMode {
  mono,     // no colours: reverse for a light background, bold for a bright foreground
  eight,    // a colour pair for each foreground and background of 8, bold for a bright foreground
  sixteen,  // a colour pair for each of the 16 foregrounds on the 8 backgrounds
};
// The mode a terminal with that many colours and colour pairs can give (0
// and 0 for one without colours).
ColourMode colour_mode(int colours, int colour_pairs);

struct Style {
  bool bold = false;
  bool reverse = false;
  short pair = 0;  // a pair the display defined; 0 is the terminal's own light grey on black
  bool operator==(const Style&) const = default;
};

// A terminal as the display uses it: its size in cells, its colours, and a
// few verbs. Columns and rows count from 0 at the top left of the terminal.
class TerminalWriter {
 public:
  virtual ~TerminalWriter() = default;
  virtual int rows() const = 0;
  virtual int cols() const = 0;
  // 0 and 0 when the terminal has no colours to give.
  virtual int colours() const = 0;
  virtual int colour_pairs() const = 0;
  // Colours in the terminal's numbering: black, red, green, yellow, blue,
  // magenta, cyan, white, and 8 above each for the bright ones.
  virtual void define_pair(short pair, short foreground, short background) = 0;
  virtual void put(int x, int y, char32_t ch, Style style) = 0;
  virtual void put_text(int x, int y, std::string_view text, Style style) = 0;
  // Blanks the terminal; the next flush draws all of it, whatever it showed.
  virtual void clear() = 0;
  virtual void place_cursor(int x, int y, bool visible) = 0;
  virtual void flush() = 0;
};

class Display {
 public:
  // Chooses the colour mode from what the terminal offers and defines the
  // pairs it uses. Nothing is drawn before the first present or repaint.
  explicit Display(TerminalWriter& out);
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  ColourMode mode() const { return mode_; }
  Style style_of(uint8_t attr) const;

  // Shows the grid and the cursor, sending only the cells that differ from
  // what the terminal shows; after a change of the terminal's size, all of
  // it in its new place.
  void present(const Grid& grid, int cursor_x, int cursor_y, bool cursor_visible);
  // Draws the last grid again in full: after a resize, or when the terminal
  // was given back for a while.
  void repaint();
  // While suspended the display writes nothing; resume repaints.
  void suspend() { suspended_ = true; }
  void resume();

  // The grid cell under a cell of the terminal (a mouse report); false
  // outside the grid, and while the message shows.
  bool to_grid(int& x, int& y) const;

  // The text shown while the terminal is smaller than the grid.
  static constexpr std::string_view kTooSmall = "Please make the terminal at least 80 x 25";

 private:
  short pair_of(int fg, int bg) const;
  bool too_small() const;
  bool resized() const { return out_.cols() != cols_ || out_.rows() != rows_; }
  void draw();
  void draw_changes();
  void show_message();

  TerminalWriter& out_;
  ColourMode mode_ = ColourMode::mono;
  Grid last_ = {};   // what the program last presented
  Grid shown_ = {};  // what the terminal shows
  bool shown_valid_ = false;
  bool showing_message_ = false;
  int cols_ = 0, rows_ = 0;  // the terminal's size at the last full drawing or message
  int left_ = 0, top_ = 0;   // where the grid stands on it
  bool suspended_ = false;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_visible_ = false;
};

}  // namespace screen
