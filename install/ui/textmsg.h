// TEXTMSG, the installer's one-line text control: its text on one row,
// blank-filled to the control's width and cut at its edge, light grey on
// black, without a frame. Otherwise it is a text box.
#pragma once

#include "platform/textui/window.h"

// Its row in the window system's class table, between HSCROLL and KEYTRANS.
constexpr int TEXTMSG = 20;

// Adds the class to the class table. Harmless when it is already there.
void register_textmsg();

int textmsg_proc(tui::Window window, int message, tui::Param p1, tui::Param p2);
