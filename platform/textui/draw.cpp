// Drawing into the screen grid: clipping to the window, its ancestors, the
// screen and the windows above it; frames, title bars, shadows, repaints.
#include <algorithm>
#include <array>

#include "platform/textui/internal.h"

namespace tui {
namespace {

// CP437 frame characters.
struct FrameChars {
  uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr FrameChars kDouble = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr FrameChars kSingle = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr uint8_t kControlBox = 0xF0;
constexpr uint8_t kShadowAttr = 0x08;  // dark grey on black, the character kept
constexpr uint8_t kHalfLower = 0xDC;
constexpr uint8_t kHalfUpper = 0xDF;

const Rect kScreen = {0, 0, screen::kColumns - 1, screen::kRows - 1};

bool in_ancestors(Window w, int x, int y) {
  if (!kScreen.contains(x, y)) return false;
  for (Window a = w->parent; a != nullptr; a = a->parent)
    if (!window_rect(a).contains(x, y)) return false;
  return true;
}

// A button's shadow is one column and one row; a box's two columns and a row.
int shadow_width(Window w) { return derives_from(w, BUTTON) ? 1 : 2; }

// A box's shadow lies under its right edge from the second row and under its
// bottom edge from the third column; a button's starts at its first row and
// second column.
bool in_shadow(Window w, int x, int y) {
  if ((w->attributes & SHADOW) == 0) return false;
  const Rect r = window_rect(w);
  const int sw = shadow_width(w);
  const int first_row = sw == 1 ? r.top : r.top + 1;
  if (x > r.right && x <= r.right + sw && y >= first_row && y <= r.bottom + (sw == 1 ? 0 : 1)) return true;
  return y == r.bottom + 1 && x >= r.left + sw && x <= r.right + sw;
}

bool occupies(Window w, int x, int y) {
  if ((w->attributes & VISIBLE) == 0) return false;
  return window_rect(w).contains(x, y) || in_shadow(w, x, y);
}

// Whether a window or its shadow may take a cell of row `y`.
bool reaches_row(Window w, int y) {
  if ((w->attributes & VISIBLE) == 0) return false;
  const Rect r = window_rect(w);
  return y >= r.top && y <= r.bottom + ((w->attributes & SHADOW) != 0 ? 1 : 0);
}

// The cells of row `y` that window `w` may draw on, worked out once for a
// run of cells: the columns inside it, its ancestors and the screen, less
// those that the windows above it take. Cell for cell the same answer as
// the checks of put_cell.
class RowClip {
 public:
  RowClip(Window w, int y) : y_(y) {
    if (!narrow(window_rect(w))) return;
    for (Window a = w->parent; a != nullptr; a = a->parent)
      if (!narrow(window_rect(a))) return;
    if (windows().painting_all) return;
    for (Window node = w; node != nullptr; node = node->parent) {
      const std::vector<Window>& siblings = node->parent != nullptr ? node->parent->children : windows().roots;
      auto it = std::find(siblings.begin(), siblings.end(), node);
      if (it == siblings.end()) continue;
      for (++it; it != siblings.end(); ++it)
        if (reaches_row(*it, y)) {
          if (count_ == above_.size()) {
            many_ = w;  // past the room kept here: each cell asks
            return;
          }
          above_[count_++] = *it;
        }
    }
  }
  bool shows(int x) const {
    if (x < left_ || x > right_) return false;
    if (many_ != nullptr) return !covered(many_, x, y_);
    for (size_t i = 0; i < count_; ++i)
      if (occupies(above_[i], x, y_)) return false;
    return true;
  }

 private:
  // Keeps the columns of `r` on the row; false when none are left.
  bool narrow(const Rect& r) {
    if (y_ < r.top || y_ > r.bottom) right_ = left_ - 1;
    left_ = std::max(left_, r.left);
    right_ = std::min(right_, r.right);
    return left_ <= right_;
  }
  int y_;
  int left_ = kScreen.top <= y_ && y_ <= kScreen.bottom ? kScreen.left : 0;
  int right_ = kScreen.top <= y_ && y_ <= kScreen.bottom ? kScreen.right : -1;
  // The windows above that reach the row; a row is drawn often, so they
  // are kept here rather than on the heap.
  std::array<Window, 16> above_{};
  size_t count_ = 0;
  Window many_ = nullptr;
};

void set_cell(int x, int y, uint8_t ch, uint8_t attr) {
  const screen::Cell cell{ch, attr};
  if (screen::get(x, y) == cell) return;
  screen::put(x, y, ch, attr);
  windows().drawn = true;
}

}  // namespace

uint8_t attr_of(ColourPair pair) { return static_cast<uint8_t>(((pair.bg & 7) << 4) | (pair.fg & 15)); }

Rect window_rect(Window w) { return Rect{w->left, w->top, w->left + w->width - 1, w->top + w->height - 1}; }

Rect client_rect(Window w) {
  Rect r = window_rect(w);
  const uint32_t a = w->attributes;
  const bool border = (a & HASBORDER) != 0;
  if (border) {
    ++r.left;
    --r.right;
    --r.bottom;
  }
  if (border || (a & HASTITLEBAR) != 0) ++r.top;
  if ((a & HASMENUBAR) != 0) ++r.top;
  if ((a & HASSTATUSBAR) != 0) --r.bottom;
  return r;
}

bool covered(Window w, int x, int y) {
  if (windows().painting_all) return false;
  for (Window node = w; node != nullptr; node = node->parent) {
    const std::vector<Window>& siblings = node->parent != nullptr ? node->parent->children : windows().roots;
    auto it = std::find(siblings.begin(), siblings.end(), node);
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it)
      if (occupies(*it, x, y)) return true;
  }
  return false;
}

void put_cell(Window w, int x, int y, uint8_t ch, uint8_t attr) {
  if (!window_rect(w).contains(x, y) || !in_ancestors(w, x, y) || covered(w, x, y)) return;
  set_cell(x, y, ch, attr);
}

void put_text(Window w, int x, int y, const std::string& text, int width, uint8_t attr) {
  const RowClip clip(w, y);
  for (int i = 0; i < width; ++i)
    if (clip.shows(x + i))
      set_cell(x + i, y, i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ', attr);
}

void fill_rect(Window w, const Rect& area, uint8_t ch, uint8_t attr) {
  for (int y = area.top; y <= area.bottom; ++y) {
    const RowClip clip(w, y);
    for (int x = area.left; x <= area.right; ++x)
      if (clip.shows(x)) set_cell(x, y, ch, attr);
  }
}

void write_line(Window w, const char* text, int x, int y, ColourPair colours) {
  if (!alive(w) || text == nullptr || !windows().running || !is_visible(w)) return;
  const Rect client = client_rect(w);
  const uint8_t attr = attr_of(colours);
  int col = client.left + x;
  const int row = client.top + y;
  if (row < client.top || row > client.bottom) return;
  const RowClip clip(w, row);
  for (const char* p = text; *p != '\0' && col <= client.right; ++p, ++col)
    if (col >= client.left && clip.shows(col)) set_cell(col, row, static_cast<uint8_t>(*p), attr);
}

void draw_frame(Window w, bool double_line, uint8_t attr) {
  const FrameChars& f = double_line ? kDouble : kSingle;
  Rect r = window_rect(w);
  if ((w->attributes & HASSTATUSBAR) != 0) --r.bottom;
  for (int x = r.left + 1; x < r.right; ++x) {
    put_cell(w, x, r.top, f.horizontal, attr);
    put_cell(w, x, r.bottom, f.horizontal, attr);
  }
  for (int y = r.top + 1; y < r.bottom; ++y) {
    put_cell(w, r.left, y, f.vertical, attr);
    put_cell(w, r.right, y, f.vertical, attr);
  }
  put_cell(w, r.left, r.top, f.top_left, attr);
  put_cell(w, r.right, r.top, f.top_right, attr);
  put_cell(w, r.left, r.bottom, f.bottom_left, attr);
  put_cell(w, r.right, r.bottom, f.bottom_right, attr);
}

// The whole title, blanks included, is centred in the bar; the bar shows
// whether the window holds the focus.
void draw_title(Window w) {
  if ((w->attributes & HASTITLEBAR) == 0 || !windows().running || !is_visible(w)) return;
  const Rect r = window_rect(w);
  const bool border = (w->attributes & HASBORDER) != 0;
  const int from = border ? r.left + 1 : r.left;
  const int width = border ? w->width - 2 : w->width;
  if (width <= 0) return;
  const bool active = inside_of(windows().focus, w);
  const ClassDef* bar = class_def(TITLEBAR);
  const uint8_t attr = attr_of(bar->colours[windows().scheme].pair[active ? 1 : 0]);
  const int length = static_cast<int>(w->title.size());
  const int start = length < width ? (width - length) / 2 : 0;
  std::string line(static_cast<size_t>(width), ' ');
  for (int i = 0; i < length && start + i < width; ++i) line[static_cast<size_t>(start + i)] = w->title[static_cast<size_t>(i)];
  if ((w->attributes & CONTROLBOX) != 0 && width > 2) line[1] = static_cast<char>(kControlBox);
  put_text(w, from, r.top, line, width, attr);
}

// A box darkens what lies under its shadow; a button, which stands on its
// dialog, casts half-block characters in the dialog's colours.
void draw_shadow(Window w) {
  if ((w->attributes & SHADOW) == 0 || !windows().running || !is_visible(w)) return;
  const Rect r = window_rect(w);
  const int sw = shadow_width(w);
  const bool button = sw == 1;
  const uint8_t button_attr = attr_of(colour_of(w, 2));
  for (int y = r.top; y <= r.bottom + 1; ++y)
    for (int x = r.left; x <= r.right + sw; ++x) {
      if (!in_shadow(w, x, y) || !in_ancestors(w, x, y) || covered(w, x, y)) continue;
      if (button)
        set_cell(x, y, y > r.bottom ? kHalfUpper : kHalfLower, button_attr);
      else
        set_cell(x, y, screen::get(x, y).ch, kShadowAttr);
    }
}

void repaint(Window w) {
  WindowSystem& sys = windows();
  if (!sys.running || !alive(w) || !is_visible(w)) return;
  send_message(w, MSG_PAINT);
  if (!alive(w)) return;
  send_message(w, MSG_BORDER);
  const std::vector<Window> children = w->children;  // a procedure may change the list
  for (Window child : children) repaint(child);
}

void repaint_all() {
  WindowSystem& sys = windows();
  if (!sys.running) return;
  sys.painting_all = true;
  for (int y = 0; y < screen::kRows; ++y)
    for (int x = 0; x < screen::kColumns; ++x) set_cell(x, y, ' ', 0x07);
  const std::vector<Window> roots = sys.roots;
  for (Window root : roots) repaint(root);
  sys.painting_all = false;
  update_cursor();
}

// The cursor shows in the edit box that holds the focus, where it is not
// covered.
void update_cursor() {
  WindowSystem& sys = windows();
  Window w = sys.focus;
  bool show = false;
  int x = 0, y = 0;
  if (sys.running && alive(w) && derives_from(w, EDITBOX) && is_visible(w)) {
    const Rect client = client_rect(w);
    x = client.left + w->cursor - w->scroll;
    y = client.top;
    show = client.contains(x, y) && kScreen.contains(x, y) && in_ancestors(w, x, y) && !covered(w, x, y);
  }
  if (show == sys.cursor_shown && (!show || (x == sys.cursor_x && y == sys.cursor_y))) return;
  sys.cursor_shown = show;
  sys.cursor_x = x;
  sys.cursor_y = y;
  if (show) screen::set_cursor(x, y);
  screen::show_cursor(show);
  sys.drawn = true;
}

}  // namespace tui
