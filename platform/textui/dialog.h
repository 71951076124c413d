// Dialog boxes from static templates. A template gives a name, a title, a
// position (-1 centres: left = (columns - width) / 2, top = (rows - height) / 2),
// a size with the frame, and its controls in order. A control stands at
// column dialog left + 1 + x and row dialog top + 1 + y.
//
// Dialog rules: the focus starts on the first control that is not TEXT; Tab
// and Shift-Tab go through the controls in template order, passing over TEXT;
// Alt with a button's "~" letter presses it; Enter presses the focused button,
// and in an edit box acts as OK; Esc and a close without force become
// MSG_COMMAND ID_CANCEL; a forced close does not. ID_OK and ID_CANCEL end a
// modal dialog; a non-modal dialog closes itself on them.
#pragma once

#include <span>

#include "platform/textui/window.h"

namespace tui {

struct ControlTemplate {
  int cls;           // TEXT, EDITBOX, LISTBOX, BUTTON, or a registered class
  const char* text;  // fixed text, or null when filled at run time
  int x, y;
  int height, width;
  int command;       // 0 when never addressed
};

struct DialogTemplate {
  const char* name;
  const char* title;
  int left, top;
  int height, width;
  std::span<const ControlTemplate> controls;
};

// Runs a dialog box. Modal: creates it and its controls, takes keyboard and
// mouse, repeats dispatch passes until one returns false, gives them back,
// closes the box; true when it ended with ID_OK. Non-modal: creates it, gives
// it the focus and returns at once (true); `created` receives the window.
bool dialog_box(Window parent, const DialogTemplate& tpl, bool modal, WindowProc proc,
                Window* created = nullptr);

// The control window of an open dialog with a command id, or null.
Window control_of(Window dialog, int command);
// The template row a control was made from; null for a window not made from
// a template.
const ControlTemplate* control_template(Window control);

// A list box appends the text as a line; an edit box, TEXT and other text
// controls replace their text and repaint. An unknown id does nothing.
void put_item_text(Window dialog, int command, const char* text);
// Copies the control's text up to its first line end, at most `limit`
// characters and a NUL.
void get_item_text(Window dialog, int command, char* buffer, int limit);
void set_list_selection(Window dialog, int command, int line);
int list_selection(Window dialog, int command);

}  // namespace tui
