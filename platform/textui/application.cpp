// The application window: the whole screen with a frame, a title bar, a
// menu-bar row and a status line with the clock.
#include <cstdio>
#include <string>

#include "platform/textui/internal.h"

namespace tui {
namespace {

// Paints the outer parts of the application window and answers its messages. On MSG_BORDER
// application_proc draws frame, title, menu row and status line in that order, on MSG_CLOCKTICK
// just the clock, and what it does not handle goes to normal_proc. The bars take their colours
// from their own class definitions under the current scheme, not from the window.
constexpr const char* kHelpHint = "F1=Help";
constexpr int kClockWidth = 8;  // HH:MM:SS

std::string menu_label(const char* title, int* hot) {
  return button_label(title != nullptr ? title : "", hot);
}

void draw_menu_bar(Window w) {
  const Rect client = client_rect(w);
  // client_rect leaves out the menu row, so that row is the one directly above the client area;
  // the caller has checked HASMENUBAR.
  const int row = client.top - 1;
  const ClassDef* bar = class_def(MENUBAR);
  const uint8_t plain = attr_of(bar->colours[windows().scheme].pair[0]);
  const uint8_t hot_attr = attr_of(bar->colours[windows().scheme].pair[3]);
  const int width = client.right - client.left + 1;
  put_text(w, client.left, row, std::string(), width, plain);
  const MenuBar* menus = static_cast<const MenuBar*>(w->extension);
  // The row is already blanked here, so a window without menus still shows an empty bar.
  if (menus == nullptr || menus->menus == nullptr) return;
  int x = client.left + 1;
  for (int i = 0; i < menus->menu_count; ++i) {
    int hot = -1;
    const std::string label = menu_label(menus->menus[i].title, &hot);
    const std::string shown = " " + label + " ";
    put_text(w, x, row, shown, static_cast<int>(shown.size()), plain);
    // The blank before the label shifts it by one: for "~File" hot is 0 and the letter lands at x
    // + 1.
    if (hot >= 0) put_cell(w, x + 1 + hot, row, static_cast<uint8_t>(label[static_cast<size_t>(hot)]), hot_attr);
    x += static_cast<int>(shown.size());
  }
}

uint8_t status_attr() { return attr_of(class_def(STATUSBAR)->colours[windows().scheme].pair[0]); }

void draw_clock(Window w) {
  char clock[kClockWidth + 1];
  clock_text(clock);
  const Rect r = window_rect(w);
  // With r.right at 79 the clock takes columns 71 to 78 and leaves the last one blank.
  put_text(w, r.right - kClockWidth, r.bottom, clock, kClockWidth, status_attr());
}

void draw_status_bar(Window w) {
  const Rect r = window_rect(w);
  put_text(w, r.left, r.bottom, std::string(" ") + kHelpHint, w->width, status_attr());
  // The hint was padded over the full width and wiped the clock, so the clock must follow it.
  draw_clock(w);
}

}  // namespace

void clock_text(char out[9]) { std::snprintf(out, kClockWidth + 1, "%s", screen::time_of_day().c_str()); }

int application_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_BORDER:
      if (!is_visible(w)) return true;
      if ((w->attributes & HASBORDER) != 0) draw_frame(w, true, attr_of(colour_of(w, 2)));
      // The title goes over the top line of the frame, so the frame has to be drawn first.
      draw_title(w);
      if ((w->attributes & HASMENUBAR) != 0) draw_menu_bar(w);
      if ((w->attributes & HASSTATUSBAR) != 0) draw_status_bar(w);
      return true;
    case MSG_CLOCKTICK:
      if (is_visible(w) && (w->attributes & HASSTATUSBAR) != 0) draw_clock(w);
      return true;
    case MSG_COMMAND:
      // A p2 other than 0 marks a notification from a control, not a command.
      if (p1 == ID_CLOSE_APPLICATION && p2 == 0) {
        close_window(w, true);
        return true;
      }
      return false;
    default:
      return normal_proc(w, message, p1, p2);
  }
}

}  // namespace tui
