// Links between the pieces of the window kit; not for its users.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/textui/dialog.h"
#include "platform/textui/window.h"
#include "platform/screen/screen.h"

namespace tui {

struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct WindowRec {
  int cls = NORMAL;
  bool has_title = false;
  std::string title;
  int left = 0, top = 0, height = 0, width = 0;
  void* extension = nullptr;
  Window parent = nullptr;
  std::vector<Window> children;  // bottom to top, which is also template order
  WindowProc proc = nullptr;
  uint32_t attributes = 0;
  std::string text;
  bool alive = true;

  // A dialog box.
  const DialogTemplate* dialog = nullptr;
  bool modal = false;
  int end_command = 0;  // the command that ended a modal dialog
  Window last_focus = nullptr;

  // A control made from a template row.
  const ControlTemplate* control = nullptr;

  // Edit box: cursor and first shown column, insert mode, length limit.
  int cursor = 0;
  int scroll = 0;
  bool insert = true;
  int limit = 79;

  // List box: its lines, the highlighted one (-1 none) and the first shown.
  std::vector<std::string> lines;
  int selection = -1;
  int top_line = 0;
};

// The window system's state.
struct Posted {
  Window window = nullptr;
  int message = 0;
  Param p1 = 0, p2 = 0;
  bool stop = false;  // the stop message, posted to no window
};

struct WindowSystem {
  bool running = false;
  std::vector<Window> live;       // every window not yet destroyed
  std::vector<Window> roots;      // windows without a parent, bottom to top
  std::vector<Window> graveyard;  // destroyed, freed when no loop runs
  std::vector<Window> modal;      // running modal dialogs, innermost last
  Window focus = nullptr;
  Posted queue[kQueueSize];
  int head = 0, count = 0;
  int depth = 0;  // nesting of passes and modal loops
  bool drawn = false;        // the grid changed since the last flush
  bool painting_all = false;  // full repaint: bottom to top, no clipping by windows above
  bool activity = false;     // the last pass delivered something
  Scheme scheme = SCHEME_COLOUR;
  uint64_t next_tick = 0;    // monotonic ms of the next clock tick
  bool button_held = false;
  Window dragged = nullptr;  // moved by its title bar while the button is held
  int drag_x = 0, drag_y = 0;  // where the mouse was last while dragging
  std::deque<screen::Event> pending;  // events read while waiting for something else
  int cursor_x = -1, cursor_y = -1;
  bool cursor_shown = false;
};
WindowSystem& windows();

bool alive(Window window);
bool inside_of(Window window, Window ancestor);  // `window` is `ancestor` or lies inside it
bool derives_from(Window window, int cls);
bool takes_focus(Window window);
Window dialog_of(Window window);  // the window, or the nearest ancestor, that is a dialog
Window create(int cls, const char* title, int left, int top, int height, int width, void* extension,
              Window parent, WindowProc proc, uint32_t attributes, const DialogTemplate* dialog,
              const ControlTemplate* control);
void destroy_all();
void reset_classes();
bool queue_take(Posted& out);
void post_stop();
void collect_garbage();  // frees dead windows when no pass or modal loop runs

// Drawing.
uint8_t attr_of(ColourPair pair);
Rect window_rect(Window window);
Rect client_rect(Window window);
// Writes into the grid inside `window`'s rectangle (frame included), clipped
// to its ancestors, the screen and the windows above it.
void put_cell(Window window, int x, int y, uint8_t ch, uint8_t attr);
void put_text(Window window, int x, int y, const std::string& text, int width, uint8_t attr);
void fill_rect(Window window, const Rect& area, uint8_t ch, uint8_t attr);
bool covered(Window window, int x, int y);  // by a window above it
void repaint(Window window);                // the window and its children
void repaint_all();
void draw_frame(Window window, bool double_line, uint8_t attr);
void draw_title(Window window);
void draw_shadow(Window window);
void update_cursor();
// Shows what was drawn when no pass will do it: a window opened or closed
// between passes (a non-modal dialog, a forced close) reaches the screen at once.
void present_outside_pass();

// Class procedures.
int normal_proc(Window w, int message, Param p1, Param p2);
int application_proc(Window w, int message, Param p1, Param p2);
int dialog_proc(Window w, int message, Param p1, Param p2);
int textbox_proc(Window w, int message, Param p1, Param p2);
int text_proc(Window w, int message, Param p1, Param p2);
int editbox_proc(Window w, int message, Param p1, Param p2);
int listbox_proc(Window w, int message, Param p1, Param p2);
int button_proc(Window w, int message, Param p1, Param p2);

// Text of a control up to its first line end.
std::string first_line(const std::string& text);
// A button's text without the "~", and where its hot-key letter stands
// (-1 for none); the hot-key letter in lower case (0 for none).
std::string button_label(const std::string& text, int* hot_index);
char hot_key(const std::string& text);
void press_button(Window button);
void clock_text(char out[9]);
void out_of_memory();

}  // namespace tui
