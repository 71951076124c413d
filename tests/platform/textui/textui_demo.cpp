// The window kit on the terminal, for the end-to-end tests and for a look by
// eye: an application window with a menu row and the status line, and a
// modal dialog with a list, an edit field and buttons. When the dialog ends
// the application window is closed with its close command, and the program
// prints "answer ok=N selection=N edit=TEXT" on standard output.
//   textui_demo [--pid-file PATH]

#include <cstdio>

#include "demo_terminal.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"

namespace {

using namespace tui;

constexpr int ID_DEVICES = 2;
constexpr int ID_DESCRIPTION = 5;
constexpr int ID_PATH = 6;

const ControlTemplate kControls[] = {
    {TEXT, "Pick a sound device and a directory.", 2, 1, 1, 40, 0},
    {TEXT, nullptr, 2, 3, 1, 40, ID_DESCRIPTION},
    {LISTBOX, nullptr, 2, 5, 7, 40, ID_DEVICES},
    {EDITBOX, nullptr, 2, 13, 1, 40, ID_PATH},
    {BUTTON, "   ~Ok   ", 44, 5, 1, 8, ID_OK},
    {BUTTON, " ~Cancel ", 44, 7, 1, 8, ID_CANCEL},
};
const DialogTemplate kDialog = {"demo", "Choose a device", -1, -1, 17, 57, kControls};

const char* const kDevices[] = {"No sound", "PC Speaker", "Sound card, 8 bit", "Sound card, 16 bit",
                                "Wave table", "MIDI port", "Tandy"};

const MenuItem kFileItems[] = {{"E~xit", ID_CLOSE_APPLICATION}};
const MenuItem kHelpItems[] = {{"~About", 0}};
const Menu kMenus[] = {{"~File", kFileItems, 1}, {"~Help", kHelpItems, 1}};
const MenuBar kMenuBar = {kMenus, 2};

int g_selection = -1;
char g_path[80] = "";

int demo_proc(Window d, int message, Param p1, Param p2) {
  if (message == MSG_CREATE) {
    int result = default_proc(d, message, p1, p2);
    for (const char* device : kDevices) put_item_text(d, ID_DEVICES, device);
    set_list_selection(d, ID_DEVICES, 1);
    put_item_text(d, ID_DESCRIPTION, kDevices[1]);
    put_item_text(d, ID_PATH, "C:\\GAMES");
    return result;
  }
  if (message == MSG_COMMAND && p1 == ID_DEVICES && p2 == NOTIFY_LB_SELECTION) {
    const int line = list_selection(d, ID_DEVICES);
    if (line >= 0) put_item_text(d, ID_DESCRIPTION, kDevices[line]);
  }
  if (message == MSG_COMMAND && p1 == ID_DEVICES && p2 == NOTIFY_LB_CHOOSE) {
    wait_mouse_released();
    post_message(d, MSG_COMMAND, ID_OK, 0);
  }
  if (message == MSG_COMMAND && p1 == ID_OK && p2 == 0) {
    g_selection = list_selection(d, ID_DEVICES);
    get_item_text(d, ID_PATH, g_path, sizeof g_path - 1);
  }
  return default_proc(d, message, p1, p2);
}

}  // namespace

int main(int argc, char** argv) {
  if (!attach_demo_terminal("textui_demo", argc, argv)) return 1;
  if (!start()) return 1;
  Window app = create_window(APPLICATION, "Window Kit Demo", 0, 0, -1, -1, const_cast<MenuBar*>(&kMenuBar), nullptr,
                             nullptr, HASBORDER | HASSTATUSBAR);
  post_message(app, MSG_SETFOCUS, true, 0);
  dispatch_pass();
  const bool ok = dialog_box(app, kDialog, true, demo_proc);
  post_message(app, MSG_COMMAND, ID_CLOSE_APPLICATION, 0);
  dispatch_pass();
  stop();
  screen::detach();
  std::printf("answer ok=%d selection=%d edit=%s\n", ok ? 1 : 0, ok ? g_selection : -1, ok ? g_path : "");
  return 0;
}
