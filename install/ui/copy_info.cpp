// OPEN and CLOSE COPYINFO: the copy-progress window, the one dialog that stays
// open while statements run. COPY and DECODE write into it and poll it.
#include "install/script/codes.h"
#include "install/state.h"
#include "install/ui/copy_progress.h"
#include "install/ui/dialogs.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "install/ui/textmsg.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"

namespace {

tui::Window open_window() {
  tui::Window window = installer.copy_info_window;
  return window != nullptr && tui::is_window(window) ? window : nullptr;
}

// A forced close is not turned into a Cancel by the dialog class.
void close_progress() {
  if (tui::Window window = open_window()) tui::close_window(window, true);
  installer.copy_info_window = nullptr;
}

}  // namespace

uint16_t handle_copyinfo(ScriptContext*, uint16_t code) {
  if (code == CODE_OPEN_COPYINFO) {
    // A window still open would be left on the screen for good.
    close_progress();
    register_textmsg();  // its file line, also for a window opened before MAIN
    tui::Window created = nullptr;
    tui::dialog_box(installer.app_window, dbFileInfo, false, copy_progress_proc, &created);
    installer.copy_info_window = created;
  } else if (code == CODE_CLOSE_COPYINFO) {
    close_progress();
  }
  return 1;
}

int copy_progress_proc(tui::Window dialog, int message, tui::Param p1, tui::Param p2) {
  // However it closes (Cancel, or CLOSE COPYINFO), the window is gone for
  // COPY, DECODE and CLOSE COPYINFO.
  if (message == tui::MSG_DESTROY && installer.copy_info_window == dialog) installer.copy_info_window = nullptr;
  return answering_dialog(dialog, message, p1, p2);
}

void progress_show_disk() {
  if (tui::Window window = open_window()) tui::put_item_text(window, ID_FILEDISKTEXT, installer.disk_name);
}

// The 48-column line cuts a long path.
void progress_show_file(const char* path) {
  if (tui::Window window = open_window()) put_marked_text(window, ID_FILETEXT, path);
}

bool progress_poll() {
  if (open_window() == nullptr) return false;
  tui::dispatch_pass();
  return installer.dialog_result != RESULT_NONE;
}
