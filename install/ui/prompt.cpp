// PROMPT DISK, DESTINATION, SOURCE, DEVICE, MESSAGE, ERROR, QUESTION and
// LIST, and the dialogs behind them. Each form sets dialog_result to none,
// hands its texts or buffer over to the dialog, posts its command and runs
// one pass; it stores what the user entered only when the answer is OK.
#include <cstring>

#include "install/script/codes.h"
#include "install/script/tokenizer.h"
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

// PROMPT DISK label
void prompt_disk(ScriptContext* context, uint16_t code) {
  hand_over_texts(context->args[0]);
  post_command_and_pass(code);
  if (installer.dialog_result == RESULT_OK) copy_field(installer.disk_name, kLineSize, context->args[0]);
}

// PROMPT DESTINATION default-path
void prompt_destination(ScriptContext* context, uint16_t code) {
  // The working copy has room for any argument, so a long default is offered
  // whole and refused by the dialog rather than cut unseen.
  char working[kLineSize];
  copy_field(working, kLineSize, installer.install_dir[0] != '\0' ? installer.install_dir : context->args[0]);
  hand_over_path(working);
  post_command_and_pass(code);
  if (installer.dialog_result != RESULT_OK) return;
  char* dir = installer.install_dir;
  copy_field(dir, kPathSize, working);
  upper_trim(dir);
  size_t n = std::strlen(dir);
  if (n == 0 || dir[n - 1] != '\\') append_field(dir, kPathSize, "\\");
  installer.dest_drive = dir[1] == ':' ? static_cast<uint8_t>(dir[0]) : 0xFF;
}

// PROMPT SOURCE: no dialog answers it, so nothing is stored.
void prompt_source(ScriptContext*, uint16_t code) {
  char working[kPathSize];
  copy_field(working, kPathSize, installer.source_root);
  hand_over_path(working);
  post_command_and_pass(code);
}

// PROMPT MESSAGE line1 line2 | PROMPT ERROR line1 line2 | PROMPT QUESTION line1 line2
void prompt_texts(ScriptContext* context, uint16_t code) {
  hand_over_texts(context->args[0], context->args[1]);
  post_command_and_pass(code);
}

// PROMPT LIST slot headings-label entries-label default
void prompt_device_list(ScriptContext* context, uint16_t) { prompt_list(context); }

struct PromptForm {
  uint16_t code;
  void (*run)(ScriptContext* context, uint16_t code);
};

// PROMPT DEVICE text number has no form: it reads its arguments and uses none.
constexpr PromptForm kForms[] = {
    {CODE_PROMPT_DISK, prompt_disk},
    {CODE_PROMPT_DESTINATION, prompt_destination},
    {CODE_PROMPT_SOURCE, prompt_source},
    {CODE_PROMPT_MESSAGE, prompt_texts},
    {CODE_PROMPT_ERROR, prompt_texts},
    {CODE_PROMPT_QUESTION, prompt_texts},
    {CODE_PROMPT_LIST, prompt_device_list},
};

}  // namespace

uint16_t handle_prompt(ScriptContext* context, uint16_t code) {
  installer.dialog_result = RESULT_NONE;
  for (const PromptForm& form : kForms) {
    if (form.code == code) {
      form.run(context, code);
      break;
    }
  }
  return 1;
}

int disk_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  if (message != tui::MSG_CREATE) return answering_dialog(dialog, message, p1, p2);
  int result = create_dialog(dialog, p1, p2);
  const char drive[2] = {static_cast<char>(installer.source_drive), '\0'};
  tui::put_item_text(dialog, ID_DISKDRIVETEXT, drive);
  put_marked_text(dialog, ID_DISKMSGTEXT, handed_text(1));
  return result;
}

int path_prompt_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  char* working = handed_path();
  if (working == nullptr) return answering_dialog(dialog, message, p1, p2);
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
  tui::put_item_text(dialog, ID_ERRORMSGTEXT, handed_text(1));
  tui::put_item_text(dialog, ID_ERRORMSGTEXT2, handed_text(2));
  return result;
}
