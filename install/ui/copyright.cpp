// COPYRIGHT line1 line2 line3 line4: shows the four lines until OK. The lines
// go through the first lines of list_entries; the answer is left alone.
#include "install/script/codes.h"
#include "install/state.h"
#include "install/ui/app_window.h"
#include "install/ui/dialogs.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "platform/textui/dialog.h"

namespace {
constexpr int kLines = 4;
}

uint16_t handle_copyright(ScriptContext* context, uint16_t) {
  for (int i = 0; i < kLines; ++i) copy_field(installer.list_entries[i], kLineSize, context->args[i]);
  installer.list_entries[kLines][0] = '\0';
  post_command_and_pass(CODE_COPYRIGHT);
  return 1;
}

// Records no answer: OK, Esc and a close end the box in the dialog class.
int copyright_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  if (message != tui::MSG_CREATE) return tui::default_proc(dialog, message, p1, p2);
  int result = create_dialog(dialog, p1, p2);
  for (int i = 0; i < kLines && installer.list_entries[i][0] != '\0'; ++i)
    tui::put_item_text(dialog, ID_COPYRIGHT1 + i, installer.list_entries[i]);
  return result;
}
