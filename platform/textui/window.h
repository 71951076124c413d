// The window kit: message-driven windows on the PC screen. Each window has a
// class (a row of the class table), a window procedure, a position and size on
// the screen, attributes, a title, a text and a parent. Windows talk through
// messages: sent (the procedure runs at once) or posted into the 50-entry
// ring queue, which dispatch passes deliver.
#pragma once

#include <cstdint>
#include <string>

namespace tui {

struct WindowRec;
using Window = WindowRec*;
using Param = intptr_t;
using WindowProc = int (*)(Window window, int message, Param p1, Param p2);

enum Message : int {
  MSG_CREATE = 1,      // after the window exists; default processing builds its parts
  MSG_CLOSE,           // p1: force. Without force a dialog turns it into ID_CANCEL
  MSG_DESTROY,         // the window is going away (after MSG_CLOSE was accepted)
  MSG_SHOW,
  MSG_HIDE,
  MSG_PAINT,           // draw the client area
  MSG_BORDER,          // draw the frame and title bar
  MSG_SETFOCUS,        // p1: true to take, false to lose
  MSG_KEYBOARD,        // p1: key, (scan << 8) | ascii
  MSG_LEFT_BUTTON,     // p1, p2: screen column, row of a press
  MSG_BUTTON_RELEASED, // p1, p2
  MSG_DOUBLE_CLICK,    // p1, p2
  MSG_CLOCKTICK,       // about once a second
  MSG_COMMAND,         // p1: command id; p2: 0, or a notification from a control
  MSG_SETTEXT,         // p1: const char*; replaces the text
  MSG_ADDTEXT,         // p1: const char*; appends a line (list box)
  MSG_GETTEXT,         // p1: char* buffer, p2: limit
  MSG_LB_SETSELECTION, // p1: line
  MSG_LB_GETSELECTION, // returns the highlighted line
  MSG_END_DIALOG,      // ends the innermost modal dialog loop
  MSG_STOP,            // stops the window system
  MSG_USER = 0x100,
};

// Notifications a control sends its dialog as MSG_COMMAND (p1 = its command
// id, p2 = the notification).
enum Notification : int {
  NOTIFY_NONE = 0,
  NOTIFY_LB_SELECTION = 1,  // the list box's highlighted line moved
  NOTIFY_LB_CHOOSE = 2,     // a line was chosen (Enter, double click)
  NOTIFY_EDIT_CHANGED = 3,
};

// Command ids with a meaning to the window system.
constexpr int ID_OK = 48;
constexpr int ID_CANCEL = 49;
constexpr int ID_CLOSE_APPLICATION = 8;  // closes the application window

// Window attributes; a window has those given joined with its class defaults.
enum Attribute : uint32_t {
  VISIBLE = 0x0001,
  MOVEABLE = 0x0002,  // the mouse drags it by its title bar
  SIZEABLE = 0x0004,
  HASBORDER = 0x0008,
  HASTITLEBAR = 0x0010,
  HASMENUBAR = 0x0020,
  HASSTATUSBAR = 0x0040,
  CONTROLBOX = 0x0080,
  SHADOW = 0x0100,
  NOCLIP = 0x0200,
  READONLY = 0x0400,
};

// The class table. The numbers below are fixed; a program may register its
// own class in a free row (20 is kept free between HSCROLL and KEYTRANS).
enum Class : int {
  NORMAL = 0,
  APPLICATION = 1,
  TEXTBOX = 2,
  LISTBOX = 3,
  EDITBOX = 4,
  MENUBAR = 5,
  POPDOWNMENU = 6,
  DIALOG = 7,
  BOX = 8,
  BUTTON = 9,
  TEXT = 10,
  STATUSBAR = 11,
  MESSAGEBOX = 12,
  ERRORBOX = 13,
  HELPBOX = 14,
  CHECKBOX = 15,
  RADIOBUTTON = 16,
  SPINBUTTON = 17,
  VSCROLL = 18,
  HSCROLL = 19,
  // 20: free for a program's own class
  KEYTRANS = 21,
  TITLEBAR = 22,
  DUMMY = 23,
  CLASS_COUNT = 24,
};

struct ColourPair {
  uint8_t fg = 7;
  uint8_t bg = 0;
};
// A class's four colour pairs: standard, selected, frame, highlight.
struct ColourRow {
  ColourPair pair[4];
};
enum Scheme : int { SCHEME_COLOUR = 0, SCHEME_MONO = 1, SCHEME_REVERSE = 2 };

struct ClassDef {
  const char* name = nullptr;
  int base = NORMAL;
  uint32_t attributes = 0;
  WindowProc proc = nullptr;
  ColourRow colours[3];  // indexed by Scheme
};

// Registers a class in row `number`; false when the row is taken or out of
// range, or the name is in use, or the base is no class. A registered row
// lasts until stop().
bool register_class(int number, const ClassDef& def);
const ClassDef* class_def(int number);
int class_number(const char* name);  // -1 when unknown

// The menu-bar record, handed to an application window as its extension.
struct MenuItem {
  const char* text;
  int command;
};
struct Menu {
  const char* title;
  const MenuItem* items;
  int item_count;
};
struct MenuBar {
  const Menu* menus;
  int menu_count;
};

// Creates a window. A height or width of -1 is the screen's rows or columns;
// a left or top of -1 centres the window on the screen. A given title (also an
// empty one) adds a title bar. `proc` null uses the class's procedure. Sends
// MSG_CREATE before it returns.
Window create_window(int cls, const char* title, int left, int top, int height, int width,
                     void* extension, Window parent, WindowProc proc, uint32_t attributes);
// Closes (MSG_CLOSE with `force`) and, when accepted, destroys a window and its children.
void close_window(Window window, bool force = true);
bool is_window(Window window);  // still alive

int send_message(Window window, int message, Param p1 = 0, Param p2 = 0);
// Appends to the ring queue; false when the 50 entries are full (dropped).
bool post_message(Window window, int message, Param p1 = 0, Param p2 = 0);
constexpr int kQueueSize = 50;

// The procedure of the window's class (what "default processing" means for a
// window with its own procedure), and a named class's procedure (for a derived
// class passing on to its base).
int default_proc(Window window, int message, Param p1, Param p2);
int class_proc(int cls, Window window, int message, Param p1, Param p2);

// Reading and changing windows.
int window_class(Window window);
Window parent_of(Window window);
int left_of(Window window);    // screen column of the window's left edge
int top_of(Window window);
int width_of(Window window);
int height_of(Window window);
int client_left(Window window);  // first column inside the border
int client_top(Window window);
uint32_t attributes_of(Window window);
void add_attributes(Window window, uint32_t attributes);
void clear_attributes(Window window, uint32_t attributes);
bool is_visible(Window window);  // this window and all its parents
void* extension_of(Window window);
const char* title_of(Window window);
std::string& text_of(Window window);  // the window's text (text box, edit box, ...)
ColourPair colour_of(Window window, int pair);  // in the current scheme
Window focus_window();
void set_focus(Window window);

// Draws one line of text at (x, y) of the window's client area in the given
// colours, clipped to the window, to the screen and to the windows above it.
void write_line(Window window, const char* text, int x, int y, ColourPair colours);

// Colour scheme: colour by default, monochrome on a terminal without colours.
void set_scheme(Scheme scheme);
Scheme scheme();

// Memory for window parts. Out of memory ends the run with the terminal given back.
void* allocate(size_t bytes);
void release(void* block);

}  // namespace tui
