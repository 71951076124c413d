/*
 * Gives the dialogs their common creation, answer and text steps. An answer is recorded before
 * default processing sees the command, because that processing ends the dialog.
 */
#include "install/state.h"
#include "install/ui/dialogs.h"
#include "install/ui/templates.h"
#include "platform/textui/dialog.h"

int create_dialog(tui::Window dialog, tui::Param p1, tui::Param p2) {
  int result = tui::default_proc(dialog, tui::MSG_CREATE, p1, p2);
  tui::clear_attributes(dialog, tui::MOVEABLE | tui::CONTROLBOX);
  return result;
}

int answering_dialog(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  if (message == tui::MSG_CREATE) return create_dialog(dialog, p1, p2);
  if (message == tui::MSG_COMMAND && p2 == 0) {
    int16_t& answer = installer.dialog_result;
    switch (p1) {
      case ID_OK:
        if (answer == RESULT_NONE) answer = RESULT_OK;
        break;
      case ID_CANCEL:
        if (answer == RESULT_NONE) answer = RESULT_CANCEL;
        break;
      case ID_BACKUP:
        if (answer == RESULT_NONE) answer = RESULT_BACKUP;
        // Posted so that it passes through the dialog's own procedure, where path_prompt_proc
        // copies the edited path. The answer is already RESULT_BACKUP by then, so ID_OK leaves it
        // alone.
        tui::post_message(dialog, tui::MSG_COMMAND, ID_OK, 0);
        break;
      default:
        break;
    }
  }
  return tui::default_proc(dialog, message, p1, p2);
}

void put_marked_text(tui::Window dialog, int command, const char* text) {
  char line[kLineSize] = "\x10 ";
  // The text starts at index 2, after the mark and the blank, so two bytes fewer remain.
  copy_field(line + 2, kLineSize - 2, text);
  tui::put_item_text(dialog, command, line);
}
