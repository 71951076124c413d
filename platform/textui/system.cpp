// Starting and stopping the window system, and the dispatch pass.
#include "platform/textui/system.h"

#include "platform/screen/screen.h"
#include "platform/textui/internal.h"

namespace tui {
namespace {

// A burst of input is taken a few events at a time, so that a pass stays short.
constexpr int kEventsPerPass = 32;
constexpr uint64_t kTickMs = 1000;

// Siblings are kept bottom to top, so walking them backwards finds the topmost window first, and
// the search then goes down into its children. A child is reached only through its parent, so a
// part of it that sticks out of the parent's rectangle is not hit.
Window hit(const std::vector<Window>& windows, int x, int y) {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Window w = *it;
    if ((w->attributes & VISIBLE) == 0 || !window_rect(w).contains(x, y)) continue;
    Window inner = hit(w->children, x, y);
    return inner != nullptr ? inner : w;
  }
  return nullptr;
}

// Events set aside by wait_mouse_released come first, so that input keeps the order in which it
// arrived.
bool take_event(screen::Event& event) {
  WindowSystem& sys = windows();
  if (!sys.pending.empty()) {
    event = sys.pending.front();
    sys.pending.pop_front();
    return true;
  }
  screen::Backend* backend = screen::backend();
  return backend != nullptr && backend->next_event(event, 0);
}

// Keys go to the focus window. If that one is gone, or lies outside the innermost modal dialog,
// the dialog gets them; without a dialog the target is null and send_message drops the key.
void deliver_key(int key) {
  WindowSystem& sys = windows();
  Window modal = sys.modal.empty() ? nullptr : sys.modal.back();
  Window target = sys.focus;
  if (!alive(target) || (modal != nullptr && !inside_of(target, modal))) target = modal;
  send_message(target, MSG_KEYBOARD, key);
}

// Windows hold screen positions, not positions relative to the parent, so the children have to
// move by the same amount.
void move_by(Window w, int dx, int dy) {
  w->left += dx;
  w->top += dy;
  for (Window child : w->children) move_by(child, dx, dy);
}

// A movable window follows the mouse that holds its title bar.
void drag(const screen::MouseEvent& m) {
  WindowSystem& sys = windows();
  Window w = sys.dragged;
  if (!alive(w) || (w->attributes & MOVEABLE) == 0) {
    sys.dragged = nullptr;
    return;
  }
  // The step is measured from the last mouse position, not from the press: a move from (10, 5) to
  // (13, 4) shifts the window by 3 and -1.
  const int dx = m.x - sys.drag_x, dy = m.y - sys.drag_y;
  if (dx == 0 && dy == 0) return;
  sys.drag_x = m.x;
  sys.drag_y = m.y;
  move_by(w, dx, dy);
  repaint_all();
}

// The two corner cells do not count: with left 10 and width 20, x runs from 11 to 28.
bool on_title_bar(Window w, int x, int y) {
  return (w->attributes & (MOVEABLE | HASTITLEBAR)) == (MOVEABLE | HASTITLEBAR) && y == w->top &&
         x > w->left && x < w->left + w->width - 1;
}

void deliver_mouse(const screen::MouseEvent& m) {
  WindowSystem& sys = windows();
  if (m.button != 1) return;
  if (m.action == screen::MouseAction::move) {
    if (sys.dragged != nullptr && sys.button_held) drag(m);
    return;
  }
  // The drag ends before the window under the mouse is looked up, so a release outside every
  // window or outside a modal dialog still ends it.
  if (m.action == screen::MouseAction::release) {
    sys.button_held = false;
    sys.dragged = nullptr;
  }
  Window target = hit(sys.roots, m.x, m.y);
  Window modal = sys.modal.empty() ? nullptr : sys.modal.back();
  // A modal dialog holds the mouse: a press outside it does nothing.
  if (target == nullptr || (modal != nullptr && !inside_of(target, modal))) return;
  switch (m.action) {
    case screen::MouseAction::press: {
      sys.button_held = true;
      Window dialog = dialog_of(target);
      if (takes_focus(target))
        set_focus(target);
      else if (dialog != nullptr && !inside_of(sys.focus, dialog))
        set_focus(dialog);
      // The focus messages may have closed the target, so it is checked again before its
      // attributes are read.
      if (alive(target) && on_title_bar(target, m.x, m.y)) {
        sys.dragged = target;
        sys.drag_x = m.x;
        sys.drag_y = m.y;
      }
      send_message(target, MSG_LEFT_BUTTON, m.x, m.y);
      break;
    }
    case screen::MouseAction::release:
      send_message(target, MSG_BUTTON_RELEASED, m.x, m.y);
      break;
    case screen::MouseAction::double_click:
      send_message(target, MSG_DOUBLE_CLICK, m.x, m.y);
      break;
    case screen::MouseAction::move:
      break;
  }
}

void deliver_event(const screen::Event& event) {
  switch (event.type) {
    case screen::Event::Type::key:
      deliver_key(event.key);
      break;
    case screen::Event::Type::mouse:
      deliver_mouse(event.mouse);
      break;
    case screen::Event::Type::resize:
      repaint_all();
      break;
    case screen::Event::Type::none:
      break;
  }
}

// About once a second the application windows hear the clock.
void clock_tick() {
  WindowSystem& sys = windows();
  const uint64_t now = screen::now_ms();
  if (now < sys.next_tick) return;
  // The next tick falls on a whole second: at 5300 ms it is set to 6000. After a long pause, say
  // at 9200, one tick is sent and the next is due at 10000, so missed seconds are not made up.
  sys.next_tick = (now / kTickMs + 1) * kTickMs;
  // A copy, since a handler may open or close windows while the loop runs.
  const std::vector<Window> roots = sys.roots;
  for (Window w : roots)
    if (derives_from(w, APPLICATION)) send_message(w, MSG_CLOCKTICK);
}

// Delivers the queued messages in order; false once an end-dialog or stop
// message was delivered.
bool drain(bool& delivered) {
  Posted p;
  while (queue_take(p)) {
    delivered = true;
    if (p.stop) {
      stop();
      return false;
    }
    if (!alive(p.window)) continue;
    if (p.message == MSG_END_DIALOG) p.window->end_command = static_cast<int>(p.p1);
    send_message(p.window, p.message, p.p1, p.p2);
    if (p.message == MSG_END_DIALOG) return false;
    if (p.message == MSG_STOP) {
      stop();
      return false;
    }
  }
  return true;
}

}  // namespace

bool start() {
  WindowSystem& sys = windows();
  if (sys.running) return true;
  if (!screen::attached()) return false;
  // Dead windows are freed before the state is replaced, as their list would be lost with it.
  collect_garbage();
  sys = WindowSystem{};
  reset_classes();
  sys.scheme = screen::backend()->has_colour() ? SCHEME_COLOUR : SCHEME_MONO;
  sys.running = true;
  screen::show_cursor(false);
  return true;
}

void stop() {
  WindowSystem& sys = windows();
  if (!sys.running) return;
  // Cleared first, so that destroying an application window posts no stop message and a nested
  // stop returns at once.
  sys.running = false;
  destroy_all();
  sys.head = sys.count = 0;
  sys.focus = nullptr;
  sys.modal.clear();
  sys.pending.clear();
  sys.button_held = false;
  sys.dragged = nullptr;
  reset_classes();
  // The screen goes back as DOS had it: blank, the cursor at the top left.
  if (screen::attached()) {
    screen::fill(0, 0, screen::kColumns, screen::kRows, ' ', 0x07);
    screen::set_cursor(0, 0);
    screen::show_cursor(true);
    screen::flush();
  }
  sys.drawn = false;
  collect_garbage();
}

bool running() { return windows().running; }

void present_outside_pass() {
  WindowSystem& sys = windows();
  if (!sys.running || sys.depth > 0 || !sys.drawn) return;
  update_cursor();
  screen::flush();
  sys.drawn = false;
}

bool dispatch_pass() {
  WindowSystem& sys = windows();
  if (!sys.running) return false;
  ++sys.depth;
  bool delivered = false;
  bool go_on = true;
  clock_tick();
  for (int n = 0; go_on && sys.running && n < kEventsPerPass; ++n) {
    screen::Event event;
    if (!take_event(event)) break;
    delivered = true;
    deliver_event(event);
    // The messages an event gave rise to are delivered before the next event is read.
    go_on = drain(delivered);
  }
  // With no event the loop above ends without draining, so messages from the clock or from before
  // the pass are delivered here.
  if (go_on && sys.running) go_on = drain(delivered);
  // Lowered before collect_garbage, which frees nothing while the depth is above zero; a nested
  // pass leaves the freeing to the outermost one.
  --sys.depth;
  if (sys.running) {
    update_cursor();
    if (sys.drawn) {
      screen::flush();
      sys.drawn = false;
    }
  }
  sys.activity = delivered;
  collect_garbage();
  return go_on && sys.running;
}

void wait_mouse_released() {
  WindowSystem& sys = windows();
  screen::Backend* backend = screen::backend();
  // A real terminal gets a short while to report the release; a test
  // backend is only polled.
  const uint64_t deadline = screen::now_ms() + 2000;
  while (sys.button_held && backend != nullptr) {
    screen::Event event;
    bool got = backend->next_event(event, 0);
    if (!got && backend->is_terminal() && screen::now_ms() < deadline) got = screen::next_event(event, 20);
    if (!got) {
      if (!backend->is_terminal() || screen::now_ms() >= deadline) break;
      continue;
    }
    // The release is used up here and reaches no window; other events go to the back of the
    // pending list in their order.
    if (event.type == screen::Event::Type::mouse && event.mouse.action == screen::MouseAction::release)
      sys.button_held = false;
    else
      sys.pending.push_back(event);
  }
  sys.button_held = false;
}

void beep() { screen::beep(); }

}  // namespace tui
