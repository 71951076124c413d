// The application window, the routing of commands to dialogs and the place
// of every template on the 80x25 screen.
#include "install/script/codes.h"
#include "install/ui/app_window.h"
#include "install/ui/copy_progress.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "ui_fixture.h"

namespace {

class UiAppWindow : public UiTest {
 protected:
  // Opens the application window as the MAIN statement does. Tests that expect a dialog call it
  // first, since prompts open nothing without that window.
  void main_window(const char* title = "Miralune Demo Installation") {
    set_args(context_, {title});
    EXPECT_EQ(handle_main(&context_, 0), 1);
  }
  ScriptContext context_{};
};

TEST_F(UiAppWindow, MainFillsTheScreenWithAnImmovableWindow) {
  main_window();
  tui::Window app = installer.app_window;
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(tui::window_class(app), tui::APPLICATION);
  EXPECT_EQ(tui::left_of(app), 0);
  EXPECT_EQ(tui::top_of(app), 0);
  EXPECT_EQ(tui::width_of(app), 80);
  EXPECT_EQ(tui::height_of(app), 25);
  EXPECT_EQ(tui::attributes_of(app) & tui::MOVEABLE, 0u);
  EXPECT_NE(tui::attributes_of(app) & tui::HASSTATUSBAR, 0u);
  EXPECT_NE(tui::attributes_of(app) & tui::HASBORDER, 0u);
  // The menu-bar record: one menu titled with a blank, one blank entry of command 0.
  const auto* bar = static_cast<const tui::MenuBar*>(tui::extension_of(app));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->menu_count, 1);
  EXPECT_STREQ(bar->menus[0].title, " ");
  ASSERT_EQ(bar->menus[0].item_count, 1);
  EXPECT_STREQ(bar->menus[0].items[0].text, " ");
  EXPECT_EQ(bar->menus[0].items[0].command, 0);
  // The title stands centred in the title bar.
  const std::string title = "Miralune Demo Installation";
  const size_t at = row(0).find(title);
  ASSERT_NE(at, std::string::npos) << row(0);
  // The middle of the title may miss column 40 by one at most: 26 characters starting at column 27
  // give 27 + 13 = 40.
  EXPECT_LE(std::abs(static_cast<int>(at + title.size() / 2) - 40), 1) << row(0);
  EXPECT_NE(row(24).find("F1=Help"), std::string::npos) << row(24);
}

TEST_F(UiAppWindow, SecondMainMakesAnotherWindow) {
  main_window("First");
  tui::Window first = installer.app_window;
  main_window("Second");
  // A different handle shows that the first window was not just given a new title; row 0 shows
  // that the second lies on top.
  EXPECT_NE(installer.app_window, first);
  EXPECT_NE(row(0).find("Second"), std::string::npos) << row(0);
}

// Before MAIN no statement opens anything: a dialog would wait for a key,
// which no step gives.
TEST_F(UiAppWindow, PromptsBeforeMainOpenNothing) {
  const uint16_t codes[] = {CODE_PROMPT_DISK, CODE_PROMPT_DESTINATION, CODE_PROMPT_SOURCE, CODE_PROMPT_DEVICE, CODE_PROMPT_MESSAGE, CODE_PROMPT_ERROR, CODE_PROMPT_QUESTION};
  for (uint16_t code : codes) {
    // Set to OK before each call, so that RESULT_NONE afterwards can only come from handle_prompt
    // and is not left over from the round before.
    installer.dialog_result = RESULT_OK;
    set_args(context_, {"one", "two"});
    EXPECT_EQ(handle_prompt(&context_, code), 1);
    EXPECT_EQ(installer.dialog_result, RESULT_NONE) << code;
  }
  installer.dialog_result = RESULT_OK;
  set_args(context_, {"a", "b", "c", "d"});
  handle_copyright(&context_, 0);
  // Unlike handle_prompt, handle_copyright leaves the result of the last dialog as it was.
  EXPECT_EQ(installer.dialog_result, RESULT_OK);
  EXPECT_EQ(installer.disk_name[0], '\0');
  EXPECT_EQ(installer.install_dir[0], '\0');
}

TEST_F(UiAppWindow, CodesWithoutDialogOpenNothing) {
  main_window();
  // Each code is spelled as uint16_t because the list in a range-for must have elements of one
  // type. The window is open here, so only the code itself can keep a dialog from opening.
  for (uint16_t code : {uint16_t{CODE_PROMPT_SOURCE}, uint16_t{2006}, uint16_t{2008}, uint16_t{2011}, uint16_t{1999}}) {
    installer.dialog_result = RESULT_OK;
    EXPECT_EQ(handle_prompt(&context_, code), 1);
    EXPECT_EQ(installer.dialog_result, RESULT_NONE) << code;
  }
  EXPECT_TRUE(all_steps_taken());
}

// Left and top are screen cells counted from 0. Note that height comes before width.
struct Placement {
  const char* name;
  const tui::DialogTemplate* tpl;
  uint16_t code;  // a PROMPT code, CODE_COPYRIGHT or CODE_OPEN_COPYINFO
  int left, top, height, width;
  int focus;  // command id of the control that holds the focus at first
};

// The frames are centred on the 80x25 screen, halves rounded down: the disk prompt, 55 wide and 11
// high, has left (80 - 55) / 2 = 12 and top (25 - 11) / 2 = 7.
const Placement kPlacements[] = {
    {"disk", &dbPromptDisk, CODE_PROMPT_DISK, 12, 7, 11, 55, ID_OK},
    {"path", &dbPromptPath, CODE_PROMPT_DESTINATION, 12, 8, 9, 55, ID_PATHEDIT},
    {"device", &dbPromptDevice, CODE_PROMPT_LIST, 11, 3, 18, 57, ID_SELDEVICE},
    {"message", &dbPromptMessage, CODE_PROMPT_MESSAGE, 10, 8, 8, 60, ID_OK},
    {"error", &dbPromptError, CODE_PROMPT_ERROR, 10, 8, 8, 60, ID_OK},
    {"question", &dbPromptQuestion, CODE_PROMPT_QUESTION, 10, 8, 8, 60, ID_OK},
    {"copyright", &dbCopyright, CODE_COPYRIGHT, 10, 7, 10, 60, ID_OK},
    {"file info", &dbFileInfo, CODE_OPEN_COPYINFO, 12, 8, 9, 55, ID_CANCEL},
};

// Checks the open dialog against its row: frame, title, every control's
// place and size, the fixed texts on the screen, the first focus, and that
// it can neither be dragged nor show a system-menu box.
void check_placement(const Placement& p) {
  SCOPED_TRACE(p.name);
  tui::Window dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tui::left_of(dialog), p.left);
  EXPECT_EQ(tui::top_of(dialog), p.top);
  EXPECT_EQ(tui::height_of(dialog), p.height);
  EXPECT_EQ(tui::width_of(dialog), p.width);
  EXPECT_STREQ(tui::title_of(dialog), p.tpl->title);
  EXPECT_EQ(tui::attributes_of(dialog) & (tui::MOVEABLE | tui::CONTROLBOX), 0u);
  EXPECT_EQ(tui::focus_window(), tui::control_of(dialog, p.focus));
  for (const tui::ControlTemplate& c : p.tpl->controls) {
    // Control positions count from inside the border, hence the 1 added each way: in a dialog at
    // 12, 7 a control at 6, 7 stands at column 19 of row 15.
    const int x = p.left + 1 + c.x, y = p.top + 1 + c.y;
    // Command 0 marks a control without an id of its own; it cannot be looked up, so only its text
    // on the screen is compared.
    if (c.command != 0) {
      tui::Window control = tui::control_of(dialog, c.command);
      ASSERT_NE(control, nullptr) << c.command;
      EXPECT_EQ(tui::window_class(control), c.cls) << c.command;
      EXPECT_EQ(tui::left_of(control), x) << c.command;
      EXPECT_EQ(tui::top_of(control), y) << c.command;
      EXPECT_EQ(tui::height_of(control), c.height) << c.command;
      EXPECT_EQ(tui::width_of(control), c.width) << c.command;
    }
    if (c.text != nullptr && c.cls == tui::TEXT) {
      EXPECT_EQ(at(x, y, c.width), c.text);
    }
    if (c.text != nullptr && c.cls == tui::BUTTON) {
      std::string shown = c.text;
      // The tilde in a button's text is not drawn. A button text without one would make erase
      // throw std::out_of_range, so a new button in a template needs its tilde.
      shown.erase(shown.find('~'), 1);
      EXPECT_EQ(at(x, y, c.width), shown) << "button " << c.command;
    }
  }
}

TEST_F(UiAppWindow, EveryTemplateStandsInItsPlace) {
  main_window();
  const std::string script = "PROMPT LIST 0 H E 5 NEXT H: \"Heading\" RETURN E: \"Entry\" RETURN";
  for (const Placement& p : kPlacements) {
    installer.dialog_result = RESULT_NONE;
    if (p.code == CODE_OPEN_COPYINFO) {
      // Opening the file info returns at once, without waiting for a key, so the check runs
      // directly between opening and closing.
      handle_copyinfo(&context_, CODE_OPEN_COPYINFO);
      check_placement(p);
      handle_copyinfo(&context_, CODE_CLOSE_COPYINFO);
      continue;
    }
    // The other handlers return only when their dialog is closed, so the check and the Esc that
    // ends the dialog must be queued before the handler is called.
    when_waiting([&p] { check_placement(p); }, {screen::KEY_ESC});
    if (p.code == CODE_PROMPT_LIST) {
      // H and E name labels, so the context must hold a script in which they stand; the arguments
      // set next repeat those of its PROMPT statement.
      place(context_, script, "5");
      set_args(context_, {"0", "H", "E", "5"});
      handle_prompt(&context_, CODE_PROMPT_LIST);
    } else if (p.code == CODE_COPYRIGHT) {
      set_args(context_, {"one", "two", "three", "four"});
      handle_copyright(&context_, 0);
    } else {
      set_args(context_, {"one", "two"});
      handle_prompt(&context_, p.code);
    }
    // Without this a dialog that never opened would pass, as its queued check would never have
    // run.
    EXPECT_TRUE(all_steps_taken()) << p.name;
  }
}

TEST_F(UiAppWindow, DiskPromptOkButtonStartsAtColumn19OfRow15) {
  main_window();
  // The numbers are written out here because check_placement takes its control positions from the
  // template and would follow a button that was moved there.
  when_waiting([] { EXPECT_EQ(at(19, 15, 8), "   Ok   ") << row(15); }, {screen::KEY_ESC});
  set_args(context_, {"Disk 1"});
  handle_prompt(&context_, CODE_PROMPT_DISK);
  EXPECT_TRUE(all_steps_taken());
}

// The 46-character title is centred with its blanks, so its text stands left
// of the bar's middle.
TEST_F(UiAppWindow, ErrorTitleStandsLeftOfTheMiddle) {
  main_window();
  when_waiting(
      [] {
        // Row 8 is the top border of the error dialog, whose left edge is column 10. The six
        // letters of ERROR! must end before column 40, the middle of the bar.
        const size_t at = row(8).find("ERROR!");
        ASSERT_NE(at, std::string::npos) << row(8);
        EXPECT_LT(at + 6, 40u) << row(8);
        EXPECT_GT(at, 10u) << row(8);
      },
      {screen::KEY_ESC});
  set_args(context_, {"Something failed.", ""});
  handle_prompt(&context_, CODE_PROMPT_ERROR);
  EXPECT_TRUE(all_steps_taken());
}

}  // namespace
