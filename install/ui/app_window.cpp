#include "install/ui/app_window.h"

#include "install/script/codes.h"
#include "install/state.h"
#include "install/ui/dialogs.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "install/ui/textmsg.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"

namespace {

struct Route {
  int command;
  const tui::DialogTemplate* dialog;
  tui::WindowProc proc;
};

constexpr Route kRoutes[] = {
    {CODE_PROMPT_DISK, &dbPromptDisk, disk_prompt_proc},
    {CODE_PROMPT_DESTINATION, &dbPromptPath, path_prompt_proc},
    {CODE_PROMPT_DEVICE, &dbPromptDevice, device_list_proc},
    {CODE_PROMPT_MESSAGE, &dbPromptMessage, message_prompt_proc},
    {CODE_PROMPT_ERROR, &dbPromptError, message_prompt_proc},
    {CODE_PROMPT_QUESTION, &dbPromptQuestion, message_prompt_proc},
    {CODE_COPYRIGHT, &dbCopyright, copyright_proc},
};

// One menu titled with a blank, whose one entry is a blank with command 0:
// the window system shows it as an empty menu-bar row under the title bar.
constexpr tui::MenuItem kMenuItems[] = {{" ", 0}};
constexpr tui::Menu kMenus[] = {{" ", kMenuItems, 1}};
constexpr tui::MenuBar kMenuBar = {kMenus, 1};

}  // namespace

int app_window_proc(tui::Window window, int message, tui::Param p1, tui::Param p2) {
  if (message == tui::MSG_CREATE) {
    int result = tui::default_proc(window, message, p1, p2);
    tui::clear_attributes(window, tui::MOVEABLE);
    return result;
  }
  if (message == tui::MSG_COMMAND) {
    for (const Route& route : kRoutes) {
      if (route.command == p1) {
        tui::dialog_box(window, *route.dialog, true, route.proc);
        break;
      }
    }
  }
  return tui::default_proc(window, message, p1, p2);
}

tui::Window create_app_window(const char* title) {
  register_textmsg();
  // The window system takes the menu bar through a plain pointer and only reads it.
  void* menu_bar = const_cast<tui::MenuBar*>(&kMenuBar);
  installer.app_window = tui::create_window(tui::APPLICATION, title, 0, 0, -1, -1, menu_bar, nullptr,
                                            app_window_proc, tui::HASBORDER | tui::HASSTATUSBAR);
  tui::post_message(installer.app_window, tui::MSG_SETFOCUS, true, 0);
  tui::dispatch_pass();
  return installer.app_window;
}

void post_command_and_pass(int code) {
  // Without the window the command reaches nobody, but the pass still runs:
  // it serves whatever else is open, as every statement's pass does.
  if (installer.app_window != nullptr && tui::is_window(installer.app_window))
    tui::post_message(installer.app_window, tui::MSG_COMMAND, code, 0);
  tui::dispatch_pass();
  end_hand_over();
}

// MAIN title
uint16_t handle_main(ScriptContext* context, uint16_t) {
  create_app_window(context->args[0]);
  return 1;
}
