// Dialog boxes from templates: the dialog class, the modal loop and the
// operations on the controls of an open dialog.
#include "platform/textui/dialog.h"

#include <algorithm>

#include "platform/screen/keys.h"
#include "platform/textui/internal.h"
#include "platform/textui/system.h"

namespace tui {
namespace {

// Builds dialogs from templates and runs them. dialog_box creates the window, whose MSG_CREATE
// makes a child for each template row, and sets the focus, which dialog_proc hands on to a
// control. For a modal dialog it then repeats dispatch passes until one returns false or the
// dialog is gone. Keys, buttons and unforced closes become MSG_COMMAND; ID_OK and ID_CANCEL then
// post MSG_END_DIALOG or close a non-modal dialog. The functions at the end find a control by its
// command id and work through messages.
bool focusable(Window w) { return takes_focus(w) && (w->attributes & VISIBLE) != 0; }

Window first_focusable(Window dialog) {
  for (Window c : dialog->children)
    if (focusable(c)) return c;
  return nullptr;
}

// Tab and Shift-Tab: the next control in template order that takes the focus.
void move_focus(Window dialog, int step) {
  const std::vector<Window>& controls = dialog->children;
  const int n = static_cast<int>(controls.size());
  if (n == 0) return;
  auto at = std::find(controls.begin(), controls.end(), windows().focus);
  // When no control has the focus, the start lies just outside the list: -1 makes Tab try index 0
  // first, and n makes Shift-Tab try n - 1.
  int current = at == controls.end() ? (step > 0 ? -1 : n) : static_cast<int>(at - controls.begin());
  for (int i = 1; i <= n; ++i) {
    // The remainder of a negative number is negative in C++, so n is added: from 0 with step -1
    // and n = 4, -1 becomes 3.
    const int index = ((current + step * i) % n + n) % n;
    if (focusable(controls[static_cast<size_t>(index)])) {
      set_focus(controls[static_cast<size_t>(index)]);
      return;
    }
  }
}

Window button_with_hot_key(Window dialog, char letter) {
  // hot_key returns A to Z in lower case, so `letter` has to be lower case to match. The first
  // match in template order wins.
  for (Window c : dialog->children)
    if (derives_from(c, BUTTON) && (c->attributes & VISIBLE) != 0 && hot_key(c->text) == letter) return c;
  return nullptr;
}

bool dialog_key(Window dialog, int key) {
  if (key == screen::KEY_TAB) {
    move_focus(dialog, 1);
  } else if (key == screen::KEY_SHIFT_TAB) {
    move_focus(dialog, -1);
  } else if (key == screen::KEY_ESC) {
    post_message(dialog, MSG_COMMAND, ID_CANCEL, 0);
  } else if (char letter = screen::alt_letter(key)) {
    Window button = button_with_hot_key(dialog, letter);
    // No button has this letter, so the key is reported as not handled.
    if (button == nullptr) return false;
    press_button(button);
  } else {
    return false;
  }
  return true;
}

void build_controls(Window dialog) {
  if (dialog->dialog == nullptr) return;
  for (const ControlTemplate& c : dialog->dialog->controls)
    create(c.cls, nullptr, dialog->left + 1 + c.x, dialog->top + 1 + c.y, c.height, c.width, nullptr, dialog,
           nullptr, 0, nullptr, &c);
}

}  // namespace

int dialog_proc(Window w, int message, Param p1, Param p2) {
  switch (message) {
    case MSG_CREATE:
      build_controls(w);
      return true;
    case MSG_SETFOCUS:
      // Acts just when the dialog itself received the focus, and passes it to the control that had
      // it last, if that still belongs to this dialog, or else to the first one that can take it.
      if (p1 && windows().focus == w) {
        Window next = alive(w->last_focus) && w->last_focus->parent == w ? w->last_focus : first_focusable(w);
        if (next != nullptr) set_focus(next);
      }
      return true;
    case MSG_KEYBOARD:
      return dialog_key(w, static_cast<int>(p1));
    case MSG_COMMAND:
      if (p2 != 0) return true;  // a control's notification, relayed to the dialog's procedure
      if (p1 == ID_OK || p1 == ID_CANCEL) {
        if (w->modal)
          post_message(w, MSG_END_DIALOG, p1);
        else
          close_window(w, true);
        return true;
      }
      return false;
    case MSG_CLOSE:
      // Without force a close is a Cancel, which the dialog's procedure sees.
      if (p1) return true;
      post_message(w, MSG_COMMAND, ID_CANCEL, 0);
      // False refuses the close for now; the posted Cancel does the closing later.
      return false;
    case MSG_END_DIALOG:
      return true;
    case MSG_LEFT_BUTTON:
      return true;
    default:
      return normal_proc(w, message, p1, p2);
  }
}

bool dialog_box(Window parent, const DialogTemplate& tpl, bool modal, WindowProc proc, Window* created) {
  // Cleared first, so the caller gets null when the dialog cannot be made.
  if (created != nullptr) *created = nullptr;
  WindowSystem& sys = windows();
  if (!sys.running) return false;
  Window before = sys.focus;
  ++sys.depth;  // keeps the dialog readable after it is destroyed
  Window dialog =
      create(DIALOG, tpl.title, tpl.left, tpl.top, tpl.height, tpl.width, nullptr, parent, proc, 0, &tpl, nullptr);
  if (dialog == nullptr) {
    --sys.depth;
    // Windows destroyed while depth was raised are collected after it has been lowered again.
    collect_garbage();
    return false;
  }
  // MSG_COMMAND reads this flag to choose between ending the loop and closing the window.
  dialog->modal = modal;
  set_focus(dialog);
  if (!modal) {
    --sys.depth;
    if (created != nullptr) *created = dialog;
    present_outside_pass();
    return true;
  }
  sys.modal.push_back(dialog);
  for (;;) {
    // The second test ends the loop when a handler closed the dialog by force, without
    // MSG_END_DIALOG.
    if (!dispatch_pass() || !alive(dialog)) break;
    if (sys.activity) continue;
    // Nothing to do: wait for the user, at most until the clock's next second.
    const uint64_t now = screen::now_ms();
    // The wait stays between 1 and 1000 ms; a tick that is already due gives 1, so the next pass
    // comes almost at once.
    const int wait = sys.next_tick > now ? static_cast<int>(std::min<uint64_t>(sys.next_tick - now, 1000)) : 1;
    screen::Event event;
    sys.drawn = false;  // the wait shows the screen first
    // The event is queued here and left for the next pass to handle.
    if (screen::next_event(event, wait)) sys.pending.push_back(event);
  }
  sys.modal.erase(std::remove(sys.modal.begin(), sys.modal.end(), dialog), sys.modal.end());
  // The dialog may already be destroyed at this point; the raised depth keeps its fields readable,
  // so this must come before the garbage is collected.
  const bool ok = dialog->end_command == ID_OK;
  if (alive(dialog)) close_window(dialog, true);
  // A handler may have closed the window that had the focus before, so it gets the focus back just
  // if it still exists.
  if (sys.running && alive(before)) set_focus(before);
  --sys.depth;
  if (sys.running && sys.drawn) {
    screen::flush();
    sys.drawn = false;
  }
  collect_garbage();
  return ok;
}

Window control_of(Window dialog, int command) {
  // Controls that are never addressed carry 0, so a search for 0 would return an arbitrary one of
  // them.
  if (command == 0 || !alive(dialog)) return nullptr;
  for (Window c : dialog->children)
    if (c->control != nullptr && c->control->command == command) return c;
  return nullptr;
}

const ControlTemplate* control_template(Window control) { return control != nullptr ? control->control : nullptr; }

void put_item_text(Window dialog, int command, const char* text) {
  Window c = control_of(dialog, command);
  if (c == nullptr) return;
  // Null counts as empty text, which clears an edit box but adds an empty line to a list box.
  const Param p = reinterpret_cast<Param>(text != nullptr ? text : "");
  send_message(c, derives_from(c, LISTBOX) ? MSG_ADDTEXT : MSG_SETTEXT, p);
}

void get_item_text(Window dialog, int command, char* buffer, int limit) {
  Window c = control_of(dialog, command);
  if (c == nullptr || buffer == nullptr || limit < 0) return;
  send_message(c, MSG_GETTEXT, reinterpret_cast<Param>(buffer), limit);
}

void set_list_selection(Window dialog, int command, int line) {
  send_message(control_of(dialog, command), MSG_LB_SETSELECTION, line);
}

int list_selection(Window dialog, int command) {
  Window c = control_of(dialog, command);
  // The result is -1 both for an unknown id and for a list without a selection.
  return c != nullptr ? send_message(c, MSG_LB_GETSELECTION) : -1;
}

}  // namespace tui
