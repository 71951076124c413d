// The plain window and the controls: text box, static text, button, one-line
// edit box and list box.
#include <algorithm>
#include <cstring>

#include "platform/screen/keys.h"
#include "platform/textui/internal.h"

namespace tui {
namespace {

// Implements the window procedures of the plain window and the basic controls. Messages a control
// does not handle pass down a chain: button, edit box, list box and static text fall back to
// textbox_proc, and that to normal_proc, which sends unused keys on to the parent. The state lives
// in the window itself (text, cursor, scroll, lines, selection, top_line); handlers change it,
// bring the scroll position into range and then repaint. Controls report to their parent through
// MSG_COMMAND, with a notification code for changes and 0 for a button press.
constexpr uint8_t kArrowUp = 0x1E;
constexpr uint8_t kArrowDown = 0x1F;
constexpr uint8_t kTrack = 0xB0;
constexpr uint8_t kThumb = 0xB2;

const char* text_param(Param p) { return p != 0 ? reinterpret_cast<const char*>(p) : ""; }

// Copies up to the first line end, at most `limit` characters and a NUL.
void copy_out(const std::string& text, Param buffer, Param limit) {
  // The buffer must hold limit + 1 bytes, since the NUL comes after up to `limit` characters; a
  // limit of 0 writes just the NUL.
  if (buffer == 0 || limit < 0) return;
  char* out = reinterpret_cast<char*>(buffer);
  const std::string line = first_line(text);
  const size_t n = std::min(line.size(), static_cast<size_t>(limit));
  std::memcpy(out, line.data(), n);
  out[n] = '\0';
}

bool has_focus(Window w) { return windows().focus == w; }

void notify(Window w, int notification) {
  const int command = w->control != nullptr ? w->control->command : 0;
  // This is sent, not posted, so the parent's handler runs before notify returns and may close
  // this window; callers that go on using `w` check alive first.
  send_message(w->parent, MSG_COMMAND, command, notification);
}

void show(Window w) {
  w->attributes |= VISIBLE;
  // Descendants are marked too, so showing a window also shows children that were hidden one by
  // one.
  for (Window child : w->children) show(child);
}

// ----- edit box -----

void edit_scroll(Window w) {
  // Keeps the cursor inside the visible columns. With a width of 10, scroll 0 and cursor 12,
  // scroll becomes 12 - 10 + 1 = 3, which puts the cursor in the last column; a cursor left of the
  // view pulls scroll back to itself.
  const int width = std::max(client_rect(w).right - client_rect(w).left + 1, 1);
  if (w->cursor < w->scroll) w->scroll = w->cursor;
  if (w->cursor >= w->scroll + width) w->scroll = w->cursor - width + 1;
  if (w->scroll < 0) w->scroll = 0;
}

void edit_set(Window w, const char* text) {
  std::string line = first_line(text);
  // Text longer than the limit is cut without a beep, unlike typing.
  if (static_cast<int>(line.size()) > w->limit) line.resize(static_cast<size_t>(w->limit));
  w->text = line;
  w->cursor = static_cast<int>(w->text.size());
  // Starting from 0 lets edit_scroll move just far enough to show the end of the text, where the
  // cursor now stands.
  w->scroll = 0;
  edit_scroll(w);
}

bool edit_key(Window w, int key) {
  std::string& t = w->text;
  const int size = static_cast<int>(t.size());
  const uint8_t ascii = screen::key_ascii(key);
  bool changed = false;
  if (key == screen::KEY_LEFT) {
    if (w->cursor > 0) --w->cursor;
  } else if (key == screen::KEY_RIGHT) {
    if (w->cursor < size) ++w->cursor;
  } else if (key == screen::KEY_HOME) {
    w->cursor = 0;
  } else if (key == screen::KEY_END) {
    w->cursor = size;
  } else if (key == screen::KEY_INS) {
    w->insert = !w->insert;
  } else if (key == screen::KEY_BACKSPACE) {
    // The key counts as handled although there is nothing to delete; returning here skips the
    // repaint and the change notification, and false would pass the key on to the parent.
    if (w->cursor == 0) return true;
    t.erase(static_cast<size_t>(--w->cursor), 1);
    changed = true;
  } else if (key == screen::KEY_DEL) {
    if (w->cursor >= size) return true;
    t.erase(static_cast<size_t>(w->cursor), 1);
    changed = true;
  } else if (key == screen::KEY_ENTER) {
    // Enter in a one-line field answers the dialog as OK would.
    post_message(w->parent, MSG_COMMAND, ID_OK, 0);
    return true;
  } else if (ascii >= ' ' && ascii != 127) {
    // Overwriting a character inside the text does not lengthen it, so it is still allowed at the
    // limit; at the end of the text even overwrite mode has to append.
    const bool grows = w->insert || w->cursor >= size;
    if (grows && size >= w->limit) {
      screen::beep();
      return true;
    }
    if (grows)
      t.insert(static_cast<size_t>(w->cursor), 1, static_cast<char>(ascii));
    else
      t[static_cast<size_t>(w->cursor)] = static_cast<char>(ascii);
    ++w->cursor;
    changed = true;
  } else {
    // The key is not for the edit box; editbox_proc passes it on, which is how Tab and Esc reach
    // the dialog.
    return false;
  }
  // The order matters: painting and cursor placement both use the scroll position, and the
  // notification comes last because the parent's handler may destroy the window.
  edit_scroll(w);
  repaint(w);
  update_cursor();
  if (changed) notify(w, NOTIFY_EDIT_CHANGED);
  return true;
}

// ----- list box -----

// A list box of three or more rows draws a frame of its own around its lines.
bool framed(Window w) { return w->height >= 3; }

Rect list_inner(Window w) {
  Rect r = window_rect(w);
  if (framed(w)) {
    // Without this step the lines would overwrite the frame; a box of one or two rows has no frame
    // and uses its whole area.
    ++r.left;
    ++r.top;
    --r.right;
    --r.bottom;
  }
  return r;
}

int list_rows(Window w) { return std::max(list_inner(w).bottom - list_inner(w).top + 1, 1); }
int line_count(Window w) { return static_cast<int>(w->lines.size()); }

// Moves the view as little as possible to show the selection. With 5 rows, top_line 0 and
// selection 7, top_line becomes 7 - 5 + 1 = 3. The final clamp also holds without a selection and
// keeps the last page full, or top_line at 0 when the lines fit.
void list_show_selection(Window w) {
  const int rows = list_rows(w);
  if (w->selection >= 0) {
    if (w->selection < w->top_line) w->top_line = w->selection;
    if (w->selection >= w->top_line + rows) w->top_line = w->selection - rows + 1;
  }
  w->top_line = std::clamp(w->top_line, 0, std::max(line_count(w) - rows, 0));
}

void list_select(Window w, int line, bool report) {
  if (line_count(w) == 0) return;
  line = std::clamp(line, 0, line_count(w) - 1);
  if (line == w->selection) return;
  w->selection = line;
  list_show_selection(w);
  repaint(w);
  // The notification goes last, after the selection and the view are up to date, so the parent's
  // handler reads the new line.
  if (report) notify(w, NOTIFY_LB_SELECTION);
}

bool list_key(Window w, int key) {
  const int rows = list_rows(w);
  const int sel = w->selection;
  if (key == screen::KEY_UP) {
    list_select(w, sel < 0 ? 0 : sel - 1, true);
  } else if (key == screen::KEY_DOWN) {
    list_select(w, sel + 1, true);
  } else if (key == screen::KEY_PGUP) {
    list_select(w, sel - rows, true);
  } else if (key == screen::KEY_PGDN) {
    list_select(w, sel < 0 ? rows - 1 : sel + rows, true);
  } else if (key == screen::KEY_HOME) {
    list_select(w, 0, true);
  } else if (key == screen::KEY_END) {
    list_select(w, line_count(w) - 1, true);
  } else if (key == screen::KEY_ENTER) {
    // Enter repeats the selection notice before the choice, so the parent hears of the line even
    // if it was set without a report. That handler may close the dialog, hence the alive test
    // before the second notice.
    if (w->selection >= 0) notify(w, NOTIFY_LB_SELECTION);
    if (alive(w)) notify(w, NOTIFY_LB_CHOOSE);
  } else {
    return false;
  }
  return true;
}

// The line under a screen cell, or -1.
int list_line_at(Window w, int x, int y) {
  const Rect inner = list_inner(w);
  if (!inner.contains(x, y)) return -1;
  const int line = w->top_line + (y - inner.top);
  // Blank rows below the last line give -1 too, so a click there selects nothing.
  return line < line_count(w) ? line : -1;
}

void list_click(Window w, int x, int y) {
  const Rect inner = list_inner(w);
  // The scroll bar stands on the right frame column, one past the inner area, and counts just when
  // there are more lines than rows.
  const bool bar = framed(w) && line_count(w) > list_rows(w) && x == inner.right + 1;
  if (bar && y == inner.top) {
    // The arrows move the view and leave the selection alone, so the selected line can scroll out
    // of sight.
    w->top_line = std::max(w->top_line - 1, 0);
  } else if (bar && y == inner.bottom) {
    w->top_line = std::min(w->top_line + 1, std::max(line_count(w) - list_rows(w), 0));
  } else {
    const int line = list_line_at(w, x, y);
    if (line >= 0) list_select(w, line, true);
    return;
  }
  repaint(w);
}

void list_paint(Window w) {
  const Rect inner = list_inner(w);
  const int rows = list_rows(w);
  const int width = inner.right - inner.left + 1;
  if (framed(w)) draw_frame(w, false, attr_of(colour_of(w, 2)));
  const uint8_t plain = attr_of(colour_of(w, 0));
  // Without the focus the selected line keeps a highlight of its own, colour pair 3 instead of 1.
  const uint8_t high = attr_of(colour_of(w, has_focus(w) ? 1 : 3));
  for (int row = 0; row < rows; ++row) {
    const int line = w->top_line + row;
    const bool real = line < line_count(w);
    put_text(w, inner.left, inner.top + row, real ? w->lines[static_cast<size_t>(line)] : std::string(), width,
             real && line == w->selection ? high : plain);
  }
  // A scroll bar on the right frame when not every line shows.
  if (framed(w) && line_count(w) > rows && rows >= 2) {
    const uint8_t attr = attr_of(colour_of(w, 2));
    const int x = inner.right + 1;
    put_cell(w, x, inner.top, kArrowUp, attr);
    put_cell(w, x, inner.bottom, kArrowDown, attr);
    // The two arrows take one row each, and the track gets what is left.
    const int track = rows - 2;
    const int last_top = line_count(w) - rows;
    // Scales top_line to the track with rounding. With 20 lines and 8 rows, track is 6 and
    // last_top 12: top_line 0 gives 6 / 12 = 0, 6 gives 36 / 12 = 3, and 12 gives 66 / 12 = 5, the
    // last track cell.
    const int thumb = track > 0 ? (w->top_line * (track - 1) + last_top / 2) / std::max(last_top, 1) : -1;
    for (int i = 0; i < track; ++i) put_cell(w, x, inner.top + 1 + i, i == thumb ? kThumb : kTrack, attr);
  }
}

}  // namespace

std::string first_line(const std::string& text) {
  const size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Drops the "~" marks and reports where the first marked letter stands in the shortened label:
// "E~xit" gives "Exit" and 1, no mark gives -1. A "~" at the very end marks nothing and is kept as
// a character.
std::string button_label(const std::string& text, int* hot_index) {
  std::string label;
  if (hot_index != nullptr) *hot_index = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~' && i + 1 < text.size()) {
      if (hot_index != nullptr && *hot_index < 0) *hot_index = static_cast<int>(label.size());
      continue;
    }
    label += text[i];
  }
  return label;
}

char hot_key(const std::string& text) {
  const size_t at = text.find('~');
  // A "~" with no letter after it gives 0, the same as no mark.
  if (at == std::string::npos || at + 1 >= text.size()) return 0;
  const char c = text[at + 1];
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void press_button(Window w) {
  const int command = w->control != nullptr ? w->control->command : 0;
  // Posted rather than sent, so the command is handled after the button's own message is done. The
  // 0 tells the parent that this is a press and not a notification.
  post_message(w->parent, MSG_COMMAND, command, 0);
}

int normal_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_CREATE:
    case MSG_CLOSE:
    case MSG_DESTROY:
    case MSG_SETFOCUS:
      return true;
    case MSG_SHOW:
      show(w);
      repaint(w);
      update_cursor();
      return true;
    case MSG_HIDE:
      w->attributes &= ~VISIBLE;
      // The focus must not stay on a hidden window or inside one, so it goes to the parent.
      if (inside_of(windows().focus, w)) set_focus(w->parent);
      // The windows underneath have to be drawn again where this one stood, so repainting it alone
      // would not do.
      repaint_all();
      return true;
    case MSG_PAINT:
      if (is_visible(w)) fill_rect(w, client_rect(w), ' ', attr_of(colour_of(w, 0)));
      return true;
    case MSG_BORDER:
      if ((w->attributes & HASBORDER) != 0) draw_frame(w, true, attr_of(colour_of(w, 2)));
      draw_title(w);
      draw_shadow(w);
      return true;
    case MSG_KEYBOARD:
      // An unused key climbs from parent to parent until a procedure takes it; at a top-level
      // window it comes back as not handled.
      return w->parent != nullptr ? send_message(w->parent, MSG_KEYBOARD, p1, p2) : false;
    case MSG_SETTEXT:
      w->text = text_param(p1);
      repaint(w);
      return true;
    case MSG_GETTEXT:
      copy_out(w->text, p1, p2);
      return true;
    default:
      return false;
  }
}

// The text box keeps its text as it was put, with a line feed after it, and
// shows one line of it on each row.
int textbox_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_SETTEXT:
      w->text = text_param(p1);
      w->text += '\n';
      repaint(w);
      return true;
    case MSG_PAINT: {
      if (!is_visible(w)) return true;
      const Rect client = client_rect(w);
      const uint8_t attr = attr_of(colour_of(w, 0));
      size_t from = 0;
      for (int y = client.top; y <= client.bottom; ++y) {
        std::string line;
        if (from <= w->text.size()) {
          const size_t end = w->text.find('\n', from);
          line = w->text.substr(from, end == std::string::npos ? std::string::npos : end - from);
          // One past the size marks the text as used up, so the remaining rows are painted blank
          // and clear older text.
          from = end == std::string::npos ? w->text.size() + 1 : end + 1;
        }
        put_text(w, client.left, y, line, client.right - client.left + 1, attr);
      }
      return true;
    }
    default:
      return normal_proc(w, message, p1, p2);
  }
}

// Static text: its first line, "~" shown as it is.
int text_proc(Window w, int message, Param p1, Param p2) {
  if (message != MSG_PAINT) return textbox_proc(w, message, p1, p2);
  if (is_visible(w)) put_text(w, w->left, w->top, first_line(w->text), w->width, attr_of(colour_of(w, 0)));
  return true;
}

int button_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_PAINT: {
      if (!is_visible(w)) return true;
      int hot = -1;
      const std::string label = button_label(first_line(w->text), &hot);
      const bool focused = has_focus(w);
      put_text(w, w->left, w->top, label, w->width, attr_of(colour_of(w, focused ? 1 : 0)));
      // The hot letter is painted over the label in its own colour, but not when it falls outside
      // the button.
      if (hot >= 0 && hot < w->width)
        put_cell(w, w->left + hot, w->top, static_cast<uint8_t>(label[static_cast<size_t>(hot)]),
                 attr_of(colour_of(w, 3)));
      return true;
    }
    case MSG_SETFOCUS:
      repaint(w);
      return true;
    case MSG_KEYBOARD:
      if (p1 == screen::KEY_ENTER || p1 == screen::KEY_SPACE) {
        press_button(w);
        return true;
      }
      return textbox_proc(w, message, p1, p2);
    case MSG_LEFT_BUTTON:
      press_button(w);
      return true;
    default:
      return textbox_proc(w, message, p1, p2);
  }
}

int editbox_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_CREATE:
      // The initial text goes through edit_set too, so that it is cut to the limit and the cursor
      // starts at its end.
      edit_set(w, w->text.c_str());
      return textbox_proc(w, message, p1, p2);
    case MSG_SETTEXT:
      edit_set(w, text_param(p1));
      repaint(w);
      update_cursor();
      return true;
    case MSG_GETTEXT:
      copy_out(w->text, p1, p2);
      return true;
    case MSG_PAINT: {
      if (!is_visible(w)) return true;
      const Rect client = client_rect(w);
      const int width = client.right - client.left + 1;
      // The text may have become shorter than the scroll position, and substr throws when it
      // starts beyond the end.
      const std::string shown = w->scroll < static_cast<int>(w->text.size())
                                    ? w->text.substr(static_cast<size_t>(w->scroll))
                                    : std::string();
      put_text(w, client.left, client.top, shown, width, attr_of(colour_of(w, has_focus(w) ? 1 : 0)));
      return true;
    }
    case MSG_SETFOCUS:
      repaint(w);
      update_cursor();
      return true;
    case MSG_KEYBOARD:
      return edit_key(w, static_cast<int>(p1)) ? true : textbox_proc(w, message, p1, p2);
    case MSG_LEFT_BUTTON: {
      const int column = static_cast<int>(p1) - client_rect(w).left;
      // A click past the text puts the cursor at its end. With scroll 3, a click in column 2 gives
      // position 5.
      w->cursor = std::clamp(w->scroll + column, 0, static_cast<int>(w->text.size()));
      edit_scroll(w);
      repaint(w);
      update_cursor();
      return true;
    }
    default:
      return textbox_proc(w, message, p1, p2);
  }
}

int listbox_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_ADDTEXT:
      w->lines.push_back(first_line(text_param(p1)));
      // Adding a line brings a selected line back into view, even if the user had scrolled away
      // from it.
      list_show_selection(w);
      repaint(w);
      return true;
    case MSG_SETTEXT: {
      // The whole list at once, a line each.
      w->lines.clear();
      const std::string all = text_param(p1);
      size_t from = 0;
      while (from < all.size()) {
        const size_t end = all.find('\n', from);
        w->lines.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
        // A line feed at the end adds no empty line: "a\nb\n" gives two lines.
        from = end == std::string::npos ? all.size() : end + 1;
      }
      // The old selection and view refer to lines that are gone.
      w->selection = -1;
      w->top_line = 0;
      repaint(w);
      return true;
    }
    case MSG_GETTEXT:
      copy_out(w->selection >= 0 && w->selection < line_count(w) ? w->lines[static_cast<size_t>(w->selection)]
                                                                : std::string(),
               p1, p2);
      return true;
    case MSG_LB_SETSELECTION:
      // An index out of range is ignored rather than clamped, and the parent gets no notification
      // for a selection set by the program.
      if (p1 >= 0 && p1 < line_count(w)) list_select(w, static_cast<int>(p1), false);
      return true;
    case MSG_LB_GETSELECTION:
      return w->selection;
    case MSG_PAINT:
      if (is_visible(w)) list_paint(w);
      return true;
    case MSG_BORDER:
      return true;  // the frame belongs to the paint
    case MSG_SETFOCUS:
      repaint(w);
      return true;
    case MSG_KEYBOARD:
      return list_key(w, static_cast<int>(p1)) ? true : textbox_proc(w, message, p1, p2);
    case MSG_LEFT_BUTTON:
      list_click(w, static_cast<int>(p1), static_cast<int>(p2));
      return true;
    case MSG_DOUBLE_CLICK: {
      const int line = list_line_at(w, static_cast<int>(p1), static_cast<int>(p2));
      if (line < 0) return true;
      list_select(w, line, true);
      // Selecting may already have notified the parent, whose handler can close the window. A
      // double click on the line already selected sends just the choice.
      if (alive(w)) notify(w, NOTIFY_LB_CHOOSE);
      return true;
    }
    default:
      return textbox_proc(w, message, p1, p2);
  }
}

}  // namespace tui
