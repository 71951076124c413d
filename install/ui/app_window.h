// The application window: the installer's one full-screen window, made by
// MAIN. Statements never open a dialog themselves: they post a command to
// this window and run one dispatch pass, in which its procedure runs the
// command's dialog modally.
#pragma once

#include "platform/textui/window.h"

// Commands posted to the application window. The PROMPT codes are those of
// their keywords; COPYRIGHT belongs to no keyword.
constexpr int CMD_PROMPT_DISK = 2001;
constexpr int CMD_PROMPT_DESTINATION = 2002;
constexpr int CMD_PROMPT_SOURCE = 2003;
constexpr int CMD_PROMPT_DEVICE = 2004;  // the device list, posted by PROMPT LIST
constexpr int CMD_PROMPT_MESSAGE = 2005;
constexpr int CMD_PROMPT_ERROR = 2007;
constexpr int CMD_PROMPT_QUESTION = 2009;
constexpr int CMD_COPYRIGHT = 2034;

// Creates the window, stores it in app_window, gives it the focus and runs one
// pass so that it is drawn.
tui::Window create_app_window(const char* title);

int app_window_proc(tui::Window window, int message, tui::Param p1, tui::Param p2);

// Posts the command (p1 = code, p2 = 0) to app_window and runs one dispatch
// pass; when it returns, the command's dialog has ended. Without an
// application window nothing opens, but the pass runs all the same.
void post_command_and_pass(int code);
