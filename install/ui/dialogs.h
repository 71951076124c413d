// The installer's dialog procedures and the rules they share.
#pragma once

#include "platform/textui/window.h"

// Create message of every installer dialog: default processing first (it
// builds the controls), then the dialog can neither be dragged nor show a
// system-menu box. The caller fills its controls after this.
int create_dialog(tui::Window dialog, tui::Param p1, tui::Param p2);

// The rest of every dialog that records an answer in dialog_result. The first
// of ID_OK, ID_CANCEL and ID_BACKUP fixes the answer; Backup then runs the OK
// processing too, through a posted ID_OK. Notifications from controls (p2 not
// 0) and everything else go to default processing, which ends the dialog on
// ID_OK and ID_CANCEL.
int answering_dialog(tui::Window dialog, int message, tui::Param p1, tui::Param p2);

// Puts 0x10 (a right-pointing triangle), a blank and the text into a control,
// cut to the length of a dialog line.
void put_marked_text(tui::Window dialog, int command, const char* text);

int disk_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
int path_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
int device_list_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
int message_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
int copyright_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
int copy_progress_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2);
