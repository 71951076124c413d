#include "platform/screen/display.h"

#include <cstring>

#include "platform/screen/terminal.h"

namespace screen {
namespace {

// PC colour number -> the terminal's (black, red, green, yellow, blue,
// magenta, cyan, white); the bright ones are 8 above on a 16-colour terminal.
constexpr short kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Backgrounds that read as light on a monochrome terminal: green, cyan,
// brown and light grey.
constexpr bool light_background(int bg) { return bg == 2 || bg == 3 || bg == 6 || bg == 7; }

}  // namespace

ColourMode colour_mode(int colours, int colour_pairs) {
  // Pair 0 is fixed, so sixteen colours want 128 pairs besides it.
  if (colours >= 16 && colour_pairs > 128) return ColourMode::sixteen;
  if (colour_pairs >= 64) return ColourMode::eight;
  return ColourMode::mono;
}

Display::Display(TerminalWriter& out) : out_(out), mode_(colour_mode(out.colours(), out.colour_pairs())) {
  if (mode_ == ColourMode::mono) return;
  int foregrounds = mode_ == ColourMode::sixteen ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      short pair = pair_of(fg, bg);
      if (pair == 0) continue;  // pair 0 is fixed: the terminal's light grey on black
      out_.define_pair(pair, static_cast<short>(kTerminalColour[fg & 7] + (fg & 8)), kTerminalColour[bg]);
    }
}

short Display::pair_of(int fg, int bg) const {
  if (mode_ == ColourMode::sixteen) return static_cast<short>(1 + fg * 8 + bg);
  int index = (fg & 7) * 8 + bg;
  // With exactly 64 pairs the one for light grey on black goes to the fixed
  // pair 0.
  if (out_.colour_pairs() > 64) return static_cast<short>(1 + index);
  return static_cast<short>(index ^ (7 * 8));
}

Style Display::style_of(uint8_t attr) const {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;  // bit 7 is not blink here
  Style style;
  switch (mode_) {
    case ColourMode::sixteen: style.pair = pair_of(fg, bg); break;
    case ColourMode::eight:
      style.pair = pair_of(fg, bg);
      style.bold = (fg & 8) != 0;
      break;
    case ColourMode::mono:
      style.reverse = light_background(bg);
      style.bold = (fg & 8) != 0;
      break;
  }
  return style;
}

void Display::present(const Grid& grid, int x, int y, bool visible) {
  std::memcpy(&last_, &grid, sizeof last_);
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_visible_ = visible;
  if (!suspended_) draw();
}

void Display::repaint() {
  shown_valid_ = false;
  showing_message_ = false;
  if (!suspended_) draw();
}

void Display::resume() {
  suspended_ = false;
  repaint();
}

bool Display::too_small() const { return out_.rows() < kRows || out_.cols() < kColumns; }

bool Display::to_grid(int& x, int& y) const {
  if (showing_message_ || !shown_valid_) return false;
  int gx = x - left_, gy = y - top_;
  if (gx < 0 || gx >= kColumns || gy < 0 || gy >= kRows) return false;
  x = gx;
  y = gy;
  return true;
}

void Display::draw() {
  if (too_small()) {
    if (!showing_message_ || resized()) show_message();
    return;
  }
  if (showing_message_ || !shown_valid_ || resized()) {
    showing_message_ = false;
    shown_valid_ = false;
    cols_ = out_.cols();
    rows_ = out_.rows();
    left_ = (cols_ - kColumns) / 2;
    top_ = (rows_ - kRows) / 2;
    out_.clear();
  }
  draw_changes();
}

void Display::draw_changes() {
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const Cell& c = last_[y][x];
      if (shown_valid_ && shown_[y][x] == c) continue;
      out_.put(left_ + x, top_ + y, cp437_to_unicode(c.ch), style_of(c.attr));
    }
  std::memcpy(&shown_, &last_, sizeof shown_);
  shown_valid_ = true;
  bool on_grid = cursor_x_ >= 0 && cursor_x_ < kColumns && cursor_y_ >= 0 && cursor_y_ < kRows;
  out_.place_cursor(left_ + cursor_x_, top_ + cursor_y_, cursor_visible_ && on_grid);
  out_.flush();
}

void Display::show_message() {
  showing_message_ = true;
  shown_valid_ = false;
  cols_ = out_.cols();
  rows_ = out_.rows();
  out_.clear();
  int width = static_cast<int>(kTooSmall.size());
  int x = out_.cols() > width ? (out_.cols() - width) / 2 : 0;
  out_.put_text(x, out_.rows() / 2, kTooSmall, Style{.bold = true});
  out_.place_cursor(0, 0, false);
  out_.flush();
}

}  // namespace screen
