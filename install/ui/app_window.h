// The application window: the installer's one full-screen window, made by
// MAIN. Statements never open a dialog themselves: they post a command to
// this window and run one dispatch pass, in which its procedure runs the
// command's dialog modally.
#pragma once

#include "platform/textui/window.h"

// The commands posted to it are statement codes (install/script/codes.h): a
// PROMPT code opens its dialog, CODE_PROMPT_DEVICE the device list of PROMPT
// LIST, CODE_COPYRIGHT the copyright box.

// Creates the window, stores it in app_window, gives it the focus and runs one
// pass so that it is drawn.
tui::Window create_app_window(const char* title);

int app_window_proc(tui::Window window, int message, tui::Param p1, tui::Param p2);

// Posts the command (p1 = code, p2 = 0) to app_window and runs one dispatch
// pass; when it returns, the command's dialog has ended, and what was handed
// over to it is dropped. Without an application window nothing opens, but
// the pass runs all the same.
void post_command_and_pass(int code);
