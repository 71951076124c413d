// PROMPT DISK, DESTINATION, SOURCE, DEVICE, MESSAGE, ERROR and QUESTION, and
// the dialogs behind them. Each form sets dialog_result to none, hands its
// texts over in prompt_text1 and prompt_text2, posts its command and runs one
// pass; it stores what the user entered only when the answer is OK.
#include <cstring>

#include "install/script/engine.h"
#include "install/state.h"
#include "install/ui/app_window.h"
#include "install/ui/dialogs.h"
#include "install/ui/prompt_list.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"

namespace {

// install_dir is a path field: the answer, with the backslash that PROMPT
// DESTINATION appends, must keep to 63 characters.
bool fits_install_dir(const char* answer) {
  size_t n = std::strlen(answer);
  size_t stored = n + ((n > 0 && answer[n - 1] == '\\') ? 0 : 1);
  return stored <= static_cast<size_t>(kPathSize - 1);
}

// PROMPT DESTINATION default-path
void prompt_destination(const char* default_path) {
  // The working copy has room for any argument, so a long default is offered
  // whole and refused by the dialog rather than cut unseen.
  char working[kLineSize];
  copy_field(working, kLineSize, installer.install_dir[0] != '\0' ? installer.install_dir : default_path);
  installer.prompt_text1 = working;
  post_command_and_pass(CMD_PROMPT_DESTINATION);
  if (installer.dialog_result != RESULT_OK) return;
  char* dir = installer.install_dir;
  copy_field(dir, kPathSize, working);
  upper_trim(dir);
  size_t n = std::strlen(dir);
  if (n == 0 || dir[n - 1] != '\\') append_field(dir, kPathSize, "\\");
  installer.dest_drive = dir[1] == ':' ? static_cast<uint8_t>(dir[0]) : 0xFF;
}

}  // namespace

uint16_t handle_prompt(ScriptContext* context, uint16_t code) {
  installer.dialog_result = RESULT_NONE;
  switch (code) {
    case CMD_PROMPT_DISK:  // PROMPT DISK label
      installer.prompt_text1 = context->args[0];
      post_command_and_pass(CMD_PROMPT_DISK);
      if (installer.dialog_result == RESULT_OK) copy_field(installer.disk_name, kLineSize, context->args[0]);
      break;
    case CMD_PROMPT_DESTINATION:
      prompt_destination(context->args[0]);
      break;
    case CMD_PROMPT_SOURCE: {  // PROMPT SOURCE: no dialog answers it, so nothing is stored
      char working[kPathSize];
      copy_field(working, kPathSize, installer.source_root);
      installer.prompt_text1 = working;
      post_command_and_pass(CMD_PROMPT_SOURCE);
      break;
    }
    case CMD_PROMPT_MESSAGE:   // PROMPT MESSAGE line1 line2
    case CMD_PROMPT_ERROR:     // PROMPT ERROR line1 line2
    case CMD_PROMPT_QUESTION:  // PROMPT QUESTION line1 line2
      installer.prompt_text1 = context->args[0];
      installer.prompt_text2 = context->args[1];
      post_command_and_pass(code);
      break;
    case kPromptList:
      prompt_list(context);
      break;
    default:  // PROMPT DEVICE text number reads its arguments and uses none
      break;
  }
  return 1;
}

int disk_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  if (message != tui::MSG_CREATE) return answering_dialog(dialog, message, p1, p2);
  int result = create_dialog(dialog, p1, p2);
  const char drive[2] = {static_cast<char>(installer.source_drive), '\0'};
  tui::put_item_text(dialog, ID_DISKDRIVETEXT, drive);
  put_marked_text(dialog, ID_DISKMSGTEXT, static_cast<const char*>(installer.prompt_text1));
  return result;
}

int path_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  char* working = static_cast<char*>(installer.prompt_text1);
  if (message == tui::MSG_CREATE) {
    int result = create_dialog(dialog, p1, p2);
    tui::put_item_text(dialog, ID_PATHEDIT, working);
    return result;
  }
  if (message == tui::MSG_COMMAND && p1 == ID_OK && p2 == 0) {
    char answer[256];
    tui::get_item_text(dialog, ID_PATHEDIT, answer, sizeof answer - 1);
    upper_trim(answer);  // as PROMPT DESTINATION will store it
    // An OK whose path would not fit is refused; the dialog stays open. After
    // Backup the copy is never used, so it only has to stay within its field.
    if (installer.dialog_result == RESULT_NONE && !fits_install_dir(answer)) {
      tui::beep();
      return true;
    }
    copy_field(working, kLineSize, answer);
  }
  return answering_dialog(dialog, message, p1, p2);
}

int message_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  if (message != tui::MSG_CREATE) return answering_dialog(dialog, message, p1, p2);
  int result = create_dialog(dialog, p1, p2);
  tui::put_item_text(dialog, ID_ERRORMSGTEXT, static_cast<const char*>(installer.prompt_text1));
  tui::put_item_text(dialog, ID_ERRORMSGTEXT2, static_cast<const char*>(installer.prompt_text2));
  return result;
}
