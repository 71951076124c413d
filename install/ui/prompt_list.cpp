#include "install/ui/prompt_list.h"

#include <cstring>

#include "install/script/codes.h"
#include "install/script/jump.h"
#include "install/script/tokenizer.h"
#include "install/state.h"
#include "install/ui/app_window.h"
#include "install/ui/dialogs.h"
#include "install/ui/templates.h"
#include "platform/dos/names.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"

namespace {

// The last line of list_entries stays empty: it ends the list.
constexpr int kMaxEntries = kListEntries - 1;

bool same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = dos::upper(*a), y = dos::upper(*b);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Jumps to the routine as CALL does, takes its tokens as lines up to RETURN
// and comes back. Lines past `capacity` are read and dropped; a routine that
// is missing, or runs to the end of the script, gives what was read.
int read_routine(ScriptContext* context, const char* label, char (*lines)[kLineSize], int capacity) {
  int count = 0;
  jump_to_label(context, label);
  while (next_token(context) != 0) {
    if (same_text(context->token, "RETURN")) break;
    if (count < capacity) copy_field(lines[count++], kLineSize, context->token);
  }
  return_to_saved(context);
  if (count < capacity) lines[count][0] = '\0';
  return count;
}

int entry_count() {
  int n = 0;
  while (n < kListEntries && installer.list_entries[n][0] != '\0') ++n;
  return n;
}

void describe(tui::Window dialog, int entry) {
  if (entry >= 0 && entry < entry_count()) tui::put_item_text(dialog, ID_SELDEVICETEXT, installer.list_entries[entry]);
}

}  // namespace

void prompt_list(ScriptContext* context) {
  const int16_t slot = context->numbers[0];
  int16_t selection = context->numbers[3];
  char headings[kLineSize];
  char entries[kLineSize];
  copy_field(headings, kLineSize, context->args[1]);
  copy_field(entries, kLineSize, context->args[2]);

  // The two jumps go through the single return point; the caller's is put
  // back afterwards, so a PROMPT LIST inside a called routine leaves that
  // routine's RETURN working.
  const char* saved_current = context->saved_current;
  const int32_t saved_remaining = context->saved_remaining;
  const uint16_t saved_advance = context->saved_advance;
  read_routine(context, entries, installer.list_entries, kMaxEntries);
  read_routine(context, headings, installer.list_headings, kListHeadings);
  context->saved_current = saved_current;
  context->saved_remaining = saved_remaining;
  context->saved_advance = saved_advance;

  hand_over_selection(&selection);
  post_command_and_pass(CODE_PROMPT_DEVICE);
  if (installer.dialog_result == RESULT_OK && slot >= 0 && slot < kSelectionSlots) context->selections[slot] = selection;
}

int device_list_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  int16_t* selection = handed_selection();
  if (selection == nullptr) return answering_dialog(dialog, message, p1, p2);
  if (message == tui::MSG_CREATE) {
    int result = create_dialog(dialog, p1, p2);
    // Three heading lines show; a fourth is kept but has no line.
    for (int i = 0; i < 3 && installer.list_headings[i][0] != '\0'; ++i)
      tui::put_item_text(dialog, ID_SELDEVICEHEADING1 + i, installer.list_headings[i]);
    describe(dialog, *selection);
    const int count = entry_count();
    for (int i = 0; i < count; ++i) tui::put_item_text(dialog, ID_SELDEVICE, installer.list_entries[i]);
    if (*selection >= 0 && *selection < count) tui::set_list_selection(dialog, ID_SELDEVICE, *selection);
    return result;
  }
  if (message == tui::MSG_COMMAND && p1 == ID_SELDEVICE && p2 == tui::NOTIFY_LB_SELECTION) {
    int result = tui::default_proc(dialog, message, p1, p2);
    // The description line shows the whole entry, also where the list cuts it.
    describe(dialog, tui::list_selection(dialog, ID_SELDEVICE));
    return result;
  }
  if (message == tui::MSG_COMMAND && p1 == ID_SELDEVICE && p2 == tui::NOTIFY_LB_CHOOSE) {
    int result = tui::default_proc(dialog, message, p1, p2);
    tui::wait_mouse_released();
    tui::post_message(dialog, tui::MSG_COMMAND, ID_OK, 0);
    return result;
  }
  if (message == tui::MSG_COMMAND && p1 == ID_OK && p2 == 0) {
    // The answer is the first entry equal to the description line, letter
    // case aside: of two equal entries the upper one wins. None matching
    // gives the number of entries.
    char shown[kLineSize];
    tui::get_item_text(dialog, ID_SELDEVICETEXT, shown, kLineSize - 1);
    const int count = entry_count();
    int found = 0;
    while (found < count && !same_text(installer.list_entries[found], shown)) ++found;
    *selection = static_cast<int16_t>(found);
  }
  return answering_dialog(dialog, message, p1, p2);
}
