// Windows, the class table, messages and the queue.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/textui/internal.h"
#include "platform/textui/system.h"

namespace tui {
namespace {

constexpr ColourPair P(uint8_t fg, uint8_t bg) { return ColourPair{fg, bg}; }
constexpr ColourRow Row(ColourPair a, ColourPair b, ColourPair c, ColourPair d) { return ColourRow{{a, b, c, d}}; }

// Monochrome rows: light grey, black on light grey, white.
constexpr ColourRow kMonoPlain = Row(P(7, 0), P(0, 7), P(7, 0), P(15, 0));
constexpr ColourRow kMonoInverse = Row(P(0, 7), P(15, 0), P(7, 0), P(15, 7));

// The reverse scheme is the monochrome one with foreground and background
// swapped.
constexpr ColourRow reversed(ColourRow row) {
  for (ColourPair& p : row.pair) p = ColourPair{p.bg, p.fg};
  return row;
}

// A row of the built-in class table, with the colours of the colour and the
// monochrome schemes.
struct BuiltinClass {
  int number;
  const char* name;
  // NORMAL names itself here, which ends the chain of bases.
  int base;
  // Added to each window of the class by create. They are not inherited: MESSAGEBOX is based on
  // DIALOG but has no CONTROLBOX, since its own row leaves it out.
  uint32_t attributes;
  WindowProc proc;  // null: the class behaves as its base
  ColourRow colour, mono;
};

// The colour rows are standard, selected, frame, highlight.
constexpr BuiltinClass kBuiltinClasses[] = {
    {NORMAL, "NORMAL", NORMAL, 0, normal_proc, Row(P(7, 0), P(15, 0), P(7, 0), P(15, 0)), kMonoPlain},
    {APPLICATION, "APPLICATION", NORMAL, MOVEABLE | SIZEABLE | CONTROLBOX | HASMENUBAR, application_proc,
     Row(P(7, 1), P(15, 1), P(15, 1), P(14, 1)), kMonoPlain},
    {TEXTBOX, "TEXTBOX", NORMAL, 0, textbox_proc, Row(P(0, 7), P(15, 0), P(0, 7), P(15, 7)), kMonoPlain},
    {LISTBOX, "LISTBOX", TEXTBOX, 0, listbox_proc, Row(P(0, 3), P(15, 1), P(0, 7), P(15, 3)), kMonoPlain},
    {EDITBOX, "EDITBOX", TEXTBOX, 0, editbox_proc, Row(P(0, 3), P(15, 3), P(0, 7), P(15, 1)), kMonoInverse},
    {MENUBAR, "MENUBAR", NORMAL, 0, nullptr, Row(P(0, 7), P(15, 0), P(0, 7), P(4, 7)), kMonoInverse},
    {POPDOWNMENU, "POPDOWNMENU", NORMAL, HASBORDER | SHADOW, nullptr, Row(P(0, 7), P(15, 0), P(0, 7), P(4, 7)),
     kMonoInverse},
    {DIALOG, "DIALOG", NORMAL, MOVEABLE | CONTROLBOX | HASBORDER | SHADOW, dialog_proc,
     Row(P(0, 7), P(15, 7), P(15, 7), P(15, 1)), kMonoPlain},
    {BOX, "BOX", NORMAL, HASBORDER, nullptr, Row(P(0, 7), P(0, 7), P(0, 7), P(0, 7)), kMonoPlain},
    {BUTTON, "BUTTON", TEXTBOX, SHADOW, button_proc, Row(P(0, 2), P(15, 2), P(0, 7), P(14, 2)),
     Row(P(0, 7), P(15, 0), P(7, 0), P(15, 7))},
    {TEXT, "TEXT", TEXTBOX, 0, text_proc, Row(P(0, 7), P(0, 7), P(0, 7), P(15, 7)), kMonoPlain},
    {STATUSBAR, "STATUSBAR", NORMAL, 0, nullptr, Row(P(0, 3), P(15, 3), P(0, 3), P(15, 3)), kMonoInverse},
    {MESSAGEBOX, "MESSAGEBOX", DIALOG, MOVEABLE | HASBORDER | SHADOW, nullptr,
     Row(P(0, 7), P(15, 7), P(15, 7), P(15, 1)), kMonoPlain},
    {ERRORBOX, "ERRORBOX", DIALOG, MOVEABLE | HASBORDER | SHADOW, nullptr,
     Row(P(15, 4), P(14, 4), P(15, 4), P(14, 4)), kMonoPlain},
    {HELPBOX, "HELPBOX", DIALOG, MOVEABLE | HASBORDER | SHADOW, nullptr, Row(P(0, 7), P(15, 7), P(15, 7), P(15, 1)),
     kMonoPlain},
    {CHECKBOX, "CHECKBOX", TEXTBOX, 0, nullptr, Row(P(0, 7), P(15, 7), P(0, 7), P(15, 7)), kMonoPlain},
    {RADIOBUTTON, "RADIOBUTTON", TEXTBOX, 0, nullptr, Row(P(0, 7), P(15, 7), P(0, 7), P(15, 7)), kMonoPlain},
    {SPINBUTTON, "SPINBUTTON", LISTBOX, 0, nullptr, Row(P(0, 3), P(15, 1), P(0, 7), P(15, 3)), kMonoPlain},
    {VSCROLL, "VSCROLL", NORMAL, 0, nullptr, Row(P(0, 7), P(0, 7), P(0, 7), P(0, 7)), kMonoPlain},
    {HSCROLL, "HSCROLL", NORMAL, 0, nullptr, Row(P(0, 7), P(0, 7), P(0, 7), P(0, 7)), kMonoPlain},
    // 20 stays empty for a program's own class.
    {KEYTRANS, "KEYTRANS", NORMAL, 0, nullptr, Row(P(7, 0), P(15, 0), P(7, 0), P(15, 0)), kMonoPlain},
    // Standard: the title of a window without the focus; selected: with it.
    {TITLEBAR, "TITLEBAR", NORMAL, 0, nullptr, Row(P(0, 7), P(15, 3), P(15, 3), P(14, 3)),
     Row(P(0, 7), P(15, 0), P(7, 0), P(15, 0))},
    {DUMMY, "DUMMY", NORMAL, 0, nullptr, Row(P(7, 0), P(7, 0), P(7, 0), P(7, 0)), kMonoPlain},
};

// The rows stand in their numbers' order, each number once.
constexpr bool in_number_order() {
  // Starts below zero so that the first row may have number 0. Gaps between numbers pass; a
  // repeated number, a step back or one past the table stops the build, so a row's number can
  // index g_classes.
  int last = -1;
  for (const BuiltinClass& c : kBuiltinClasses) {
    if (c.number <= last || c.number >= CLASS_COUNT) return false;
    last = c.number;
  }
  return true;
}
static_assert(in_number_order());

// Indexed by class number. A slot whose name is null is free.
ClassDef g_classes[CLASS_COUNT];
bool g_classes_ready = false;

// Fills the table on first use and after reset_classes. Each slot is emptied first, so classes
// added by register_class are gone afterwards.
void ensure_classes() {
  if (g_classes_ready) return;
  for (ClassDef& def : g_classes) def = ClassDef{};
  for (const BuiltinClass& c : kBuiltinClasses) {
    ClassDef& def = g_classes[c.number];
    def.name = c.name;
    def.base = c.base;
    def.attributes = c.attributes;
    def.proc = c.proc;
    def.colours[SCHEME_COLOUR] = c.colour;
    def.colours[SCHEME_MONO] = c.mono;
    def.colours[SCHEME_REVERSE] = reversed(c.mono);
  }
  g_classes_ready = true;
}

// Also makes sure the table is filled, so callers may index g_classes once this has returned true.
bool valid_class(int number) {
  ensure_classes();
  return number >= 0 && number < CLASS_COUNT && g_classes[number].name != nullptr;
}

// Calls visit on the class and then on each of its bases in turn, until it
// returns true. NORMAL is its own base and ends the chain; the walk is
// bounded by the table, so that no chain can go round for ever.
template <typename Visit>
bool any_of_bases(int cls, Visit visit) {
  for (int guard = 0; guard < CLASS_COUNT && valid_class(cls); ++guard) {
    if (visit(cls)) return true;
    if (cls == g_classes[cls].base) break;
    cls = g_classes[cls].base;
  }
  return false;
}

// The nearest class in the chain that has a procedure decides: MESSAGEBOX has none and gets
// dialog_proc from DIALOG, SPINBUTTON gets listbox_proc from LISTBOX. If the chain yields nothing,
// normal_proc is used.
WindowProc proc_of_class(int cls) {
  WindowProc proc = normal_proc;
  any_of_bases(cls, [&proc](int c) {
    if (g_classes[c].proc == nullptr) return false;
    proc = g_classes[c].proc;
    return true;
  });
  return proc;
}

// Handed out by text_of for a null window, and emptied at each such call so that earlier writes to
// it do not show.
std::string g_no_text;

// Once a window is out of the live list, alive() is false for it and messages to it are dropped.
// The other windows keep their order, which is also their stacking order.
void unlink(Window w) {
  std::vector<Window>& siblings = w->parent != nullptr ? w->parent->children : windows().roots;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  std::vector<Window>& live = windows().live;
  live.erase(std::remove(live.begin(), live.end(), w), live.end());
}

// Rebuilds the ring from slot 0 without the messages for this window, the rest in their old order.
// Stop messages belong to no window and stay.
void purge_queue(Window w) {
  WindowSystem& sys = windows();
  Posted kept[kQueueSize];
  int n = 0;
  for (int i = 0; i < sys.count; ++i) {
    const Posted& p = sys.queue[(sys.head + i) % kQueueSize];
    if (p.stop || p.window != w) kept[n++] = p;
  }
  for (int i = 0; i < n; ++i) sys.queue[i] = kept[i];
  sys.head = 0;
  sys.count = n;
}

// Takes a window and its children out of the window system, children first.
void destroy(Window w) {
  if (!w->alive) return;
  while (!w->children.empty()) destroy(w->children.back());
  // Sent while the window is still in the live list, as send_message would otherwise drop it. The
  // children are already gone when the handler runs.
  send_message(w, MSG_DESTROY);
  WindowSystem& sys = windows();
  w->alive = false;
  unlink(w);
  // Comes after the destroy message, so that anything its handler posted to the window goes too.
  purge_queue(w);
  std::vector<Window>& modal = sys.modal;
  modal.erase(std::remove(modal.begin(), modal.end(), w), modal.end());
  for (Window other : sys.live)
    if (other->last_focus == w) other->last_focus = nullptr;
  if (sys.focus == w) sys.focus = nullptr;
  if (sys.dragged == w) sys.dragged = nullptr;
  // Not freed here, because a procedure further up the call chain may still be using the window;
  // collect_garbage frees it later.
  sys.graveyard.push_back(w);
  // Closing a top-level application window ends the program's run. The class number itself is
  // compared, so a class merely based on APPLICATION does not do this. While stop() is at work,
  // running is already false and nothing is posted.
  if (w->parent == nullptr && w->cls == APPLICATION && sys.running) post_stop();
}

}  // namespace

WindowSystem& windows() {
  static WindowSystem sys;
  return sys;
}

// Refuses a number or name already taken and a base that is not in the table yet. A class
// therefore cannot be its own base, and its chain leads back to a built-in class. start() and
// stop() reset the table, so a program registers its classes after start(). The name is kept as a
// pointer and must outlive the class.
bool register_class(int number, const ClassDef& def) {
  ensure_classes();
  if (number < 0 || number >= CLASS_COUNT || g_classes[number].name != nullptr) return false;
  if (def.name == nullptr || class_number(def.name) >= 0 || !valid_class(def.base)) return false;
  g_classes[number] = def;
  return true;
}

const ClassDef* class_def(int number) { return valid_class(number) ? &g_classes[number] : nullptr; }

int class_number(const char* name) {
  ensure_classes();
  if (name == nullptr) return -1;
  for (int i = 0; i < CLASS_COUNT; ++i)
    if (g_classes[i].name != nullptr && std::strcmp(g_classes[i].name, name) == 0) return i;
  return -1;
}

void reset_classes() {
  g_classes_ready = false;
  ensure_classes();
}

bool inside_of(Window w, Window ancestor) {
  for (; w != nullptr; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// Looks the pointer up in the live list without reading through it, so the question may be asked
// about a window that was already freed.
bool alive(Window w) { return w != nullptr && std::find(windows().live.begin(), windows().live.end(), w) != windows().live.end(); }
bool is_window(Window w) { return alive(w); }

// True for the class itself as well as for its bases: a SPINBUTTON derives from SPINBUTTON,
// LISTBOX, TEXTBOX and NORMAL.
bool derives_from(Window w, int cls) {
  return w != nullptr && any_of_bases(w->cls, [cls](int c) { return c == cls; });
}

// Static text and the text-box family take no focus; edit boxes, list boxes
// and buttons do.
bool takes_focus(Window w) {
  // A SPINBUTTON qualifies through its base LISTBOX, while CHECKBOX and RADIOBUTTON, based
  // directly on TEXTBOX, do not.
  return derives_from(w, EDITBOX) || derives_from(w, LISTBOX) || derives_from(w, BUTTON);
}

Window dialog_of(Window w) {
  for (; w != nullptr; w = w->parent)
    if (derives_from(w, DIALOG)) return w;
  return nullptr;
}

Window create(int cls, const char* title, int left, int top, int height, int width, void* extension,
              Window parent, WindowProc proc, uint32_t attributes, const DialogTemplate* dialog,
              const ControlTemplate* control) {
  if (!valid_class(cls)) return nullptr;
  if (parent != nullptr && !alive(parent)) return nullptr;
  Window w = new (std::nothrow) WindowRec;
  if (w == nullptr) out_of_memory();
  w->cls = cls;
  w->has_title = title != nullptr;
  if (title != nullptr) w->title = title;
  // For a size, -1 means the whole screen; for a position it means centred. The sizes are set
  // first because centring needs them: on 80 columns a width of 40 gives left 20.
  w->height = height == -1 ? screen::kRows : height;
  w->width = width == -1 ? screen::kColumns : width;
  w->left = left == -1 ? (screen::kColumns - w->width) / 2 : left;
  w->top = top == -1 ? (screen::kRows - w->height) / 2 : top;
  w->extension = extension;
  w->parent = parent;
  // A procedure given by the caller takes the place of the class's own, which it can still reach
  // through default_proc.
  w->proc = proc != nullptr ? proc : proc_of_class(cls);
  // The class's attributes are added to the caller's, so a caller cannot leave one of them out
  // here.
  w->attributes = attributes | g_classes[cls].attributes;
  if (w->has_title) w->attributes |= HASTITLEBAR;
  w->dialog = dialog;
  w->control = control;
  if (control != nullptr && control->text != nullptr) w->text = control->text;
  WindowSystem& sys = windows();
  // The window enters both lists before MSG_CREATE, since send_message delivers to live windows
  // only. It goes last among its siblings, which puts it on top.
  sys.live.push_back(w);
  (parent != nullptr ? parent->children : sys.roots).push_back(w);
  send_message(w, MSG_CREATE);
  // A window shows once it is made, unless its parent is still being built:
  // then it shows with the parent.
  if (alive(w) && (parent == nullptr || (parent->attributes & VISIBLE) != 0)) send_message(w, MSG_SHOW);
  // A handler may have closed the window during the messages above; the caller then gets null.
  return alive(w) ? w : nullptr;
}

Window create_window(int cls, const char* title, int left, int top, int height, int width, void* extension,
                     Window parent, WindowProc proc, uint32_t attributes) {
  return create(cls, title, left, top, height, width, extension, parent, proc, attributes, nullptr, nullptr);
}

void close_window(Window w, bool force) {
  if (!alive(w)) return;
  // A result of 0 keeps the window open. The force flag is only passed on, so the window's
  // procedure decides what it means. The handler may also have destroyed the window itself, in
  // which case nothing is left to do.
  if (!send_message(w, MSG_CLOSE, force ? 1 : 0) || !alive(w)) return;
  // Visibility, parent and focus are read before destroy, which unlinks the window and clears a
  // focus inside it.
  bool visible = is_visible(w);
  Window parent = w->parent;
  bool had_focus = inside_of(windows().focus, w);
  destroy(w);
  // A destroy handler may have stopped the system, and then there is no screen state left to
  // restore.
  if (!windows().running) return;
  if (had_focus) {
    // The focus goes back to the dialog's parent, or whatever lies below.
    Window next = alive(parent) ? parent : (windows().roots.empty() ? nullptr : windows().roots.back());
    if (next != nullptr) set_focus(next);
  }
  if (visible) repaint_all();
  present_outside_pass();
}

// Takes the topmost root first; destroy removes it from the list, which is what ends the loop.
void destroy_all() {
  WindowSystem& sys = windows();
  while (!sys.roots.empty()) destroy(sys.roots.back());
}

// Calls the window's procedure at once and returns its result. A null or dead window gives 0, so
// callers need not check first.
int send_message(Window w, int message, Param p1, Param p2) {
  if (!alive(w)) return 0;
  return w->proc(w, message, p1, p2);
}

// The message waits for a dispatch pass. The free slot follows the last used one and wraps round:
// in a ring of 50 with head 48 and count 3 it is slot 1. A full queue refuses the message and
// returns false.
bool post_message(Window w, int message, Param p1, Param p2) {
  WindowSystem& sys = windows();
  if (!alive(w) || sys.count == kQueueSize) return false;
  sys.queue[(sys.head + sys.count) % kQueueSize] = Posted{w, message, p1, p2, false};
  ++sys.count;
  return true;
}

// The stop message goes in even when the queue is full: it must not be lost.
void post_stop() {
  WindowSystem& sys = windows();
  Posted stop{nullptr, MSG_STOP, 0, 0, true};
  if (sys.count == kQueueSize) {
    // In a full queue the newest message is given up for the stop: in a ring of 50 with head 10
    // that is slot 9.
    sys.queue[(sys.head + sys.count - 1) % kQueueSize] = stop;
    return;
  }
  sys.queue[(sys.head + sys.count) % kQueueSize] = stop;
  ++sys.count;
}

bool queue_take(Posted& out) {
  WindowSystem& sys = windows();
  if (sys.count == 0) return false;
  // Copied out before the slot is given back, since the handler may post a message that reuses it.
  out = sys.queue[sys.head];
  sys.head = (sys.head + 1) % kQueueSize;
  --sys.count;
  return true;
}

void collect_garbage() {
  WindowSystem& sys = windows();
  if (sys.depth > 0) return;
  for (Window w : sys.graveyard) delete w;
  sys.graveyard.clear();
}

// For a window's own procedure to hand on what it does not handle. A class's procedure must not
// call it for its own class, as that would lead straight back to itself; it calls class_proc with
// its base instead.
int default_proc(Window w, int message, Param p1, Param p2) {
  if (w == nullptr) return 0;
  return class_proc(w->cls, w, message, p1, p2);
}

int class_proc(int cls, Window w, int message, Param p1, Param p2) {
  if (w == nullptr) return 0;
  return proc_of_class(cls)(w, message, p1, p2);
}

// A null window gives -1, which is not a class number; the getters below return 0 or null for it.
// They check for null only, not whether the window is alive.
int window_class(Window w) { return w != nullptr ? w->cls : -1; }
Window parent_of(Window w) { return w != nullptr ? w->parent : nullptr; }
int left_of(Window w) { return w != nullptr ? w->left : 0; }
int top_of(Window w) { return w != nullptr ? w->top : 0; }
int width_of(Window w) { return w != nullptr ? w->width : 0; }
int height_of(Window w) { return w != nullptr ? w->height : 0; }
int client_left(Window w) { return w != nullptr ? client_rect(w).left : 0; }
int client_top(Window w) { return w != nullptr ? client_rect(w).top : 0; }
uint32_t attributes_of(Window w) { return w != nullptr ? w->attributes : 0; }

// Only the bits change; no message is sent and nothing is redrawn.
void add_attributes(Window w, uint32_t attributes) {
  if (w != nullptr) w->attributes |= attributes;
}

void clear_attributes(Window w, uint32_t attributes) {
  if (w != nullptr) w->attributes &= ~attributes;
}

// Each ancestor has to be visible too: a shown control in a hidden dialog counts as hidden.
bool is_visible(Window w) {
  if (w == nullptr) return false;
  for (; w != nullptr; w = w->parent)
    if ((w->attributes & VISIBLE) == 0) return false;
  return true;
}

void* extension_of(Window w) { return w != nullptr ? w->extension : nullptr; }
// Null means the window was made without a title; an empty title gives an empty string. The
// pointer goes into the window's own string and lasts no longer than that.
const char* title_of(Window w) { return w != nullptr && w->has_title ? w->title.c_str() : nullptr; }

// Gives the text itself, not a copy, so the caller can change it in place; a change made this way
// does not redraw the window.
std::string& text_of(Window w) {
  if (w != nullptr) return w->text;
  g_no_text.clear();
  return g_no_text;
}

ColourPair colour_of(Window w, int pair) {
  if (w == nullptr || !valid_class(w->cls)) return ColourPair{};
  // An unknown pair falls back to 0, the standard colours.
  if (pair < 0 || pair > 3) pair = 0;
  return g_classes[w->cls].colours[windows().scheme].pair[pair];
}

Window focus_window() { return windows().focus; }

void set_focus(Window w) {
  WindowSystem& sys = windows();
  if (w != nullptr && !alive(w)) return;
  if (w == sys.focus) return;
  Window old = sys.focus;
  // Set before the messages go out, so that both handlers already see the new focus.
  sys.focus = w;
  // A dialog gives the focus back to the control that had it last.
  if (w != nullptr && w->parent != nullptr && derives_from(w->parent, DIALOG)) w->parent->last_focus = w;
  if (alive(old)) send_message(old, MSG_SETFOCUS, 0);
  // The old window's handler may have moved the focus on or closed this window, and then the
  // message is not sent.
  if (w != nullptr && sys.focus == w) send_message(w, MSG_SETFOCUS, 1);
  // A title bar shows whether the focus is inside its window: those of the
  // windows that gained or lost it are drawn again.
  Window was = alive(old) ? old : nullptr;
  // Windows that hold both the old and the new focus are skipped: going from one button to another
  // in the same dialog leaves the dialog's title alone.
  for (Window a = was; a != nullptr; a = a->parent)
    if (!inside_of(sys.focus, a)) draw_title(a);
  for (Window a = sys.focus; a != nullptr; a = a->parent)
    if (!inside_of(was, a)) draw_title(a);
  update_cursor();
}

// A value out of range is ignored. start() picks the scheme from the screen, so one set earlier
// does not last.
void set_scheme(Scheme s) {
  if (s >= SCHEME_COLOUR && s <= SCHEME_REVERSE) windows().scheme = s;
  if (windows().running) repaint_all();
}

Scheme scheme() { return windows().scheme; }

void* allocate(size_t bytes) {
  // Zero bytes are asked for as one, because malloc may answer zero with null, which would be
  // taken for lack of memory. Callers never get null; they give the block back with release.
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) out_of_memory();
  return block;
}

void release(void* block) { std::free(block); }

// Out of memory ends the run, the terminal given back first.
void out_of_memory() {
  // Comes before detach, because stop() needs the attached screen to blank it and show the cursor
  // again.
  stop();
  screen::detach();
  std::exit(0);
}

}  // namespace tui
