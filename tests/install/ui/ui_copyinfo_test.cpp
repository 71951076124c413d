// OPEN and CLOSE COPYINFO with what COPY and DECODE call, and COPYRIGHT.
#include "install/script/codes.h"
#include "install/ui/copy_progress.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "ui_fixture.h"

namespace {

using screen::KEY_ENTER;
using screen::KEY_ESC;

// dbFileInfo stands at column 12, row 8: its disk line on row 10 and its file
// line on row 12, both from column 15 and 48 wide.
constexpr int kLineColumn = 15;
constexpr int kFileRow = 12;

class UiCopyInfo : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    set_args(context_, {"Install"});
    handle_main(&context_, 0);
  }
  void open() { EXPECT_EQ(handle_copyinfo(&context_, CODE_OPEN_COPYINFO), 1); }
  void close() { EXPECT_EQ(handle_copyinfo(&context_, CODE_CLOSE_COPYINFO), 1); }
  static std::string file_line() { return screen_line(kLineColumn, kFileRow, 48); }
  ScriptContext context_{};
};

TEST_F(UiCopyInfo, ShowsTheDiskAndTheFileBeingWritten) {
  open();
  ASSERT_NE(installer.copy_info_window, nullptr);
  copy_field(installer.disk_name, kLineSize, "Miralune Demo Disk 1");
  progress_show_disk();
  progress_show_file("C:\\GAMES\\SOUND.DRV");
  EXPECT_EQ(screen_picture(12, 8, 55, 9), R"(
╔                  Copying Files....                  ╗
║                                                     ║
║  Miralune Demo Disk 1                               ║
║                                                     ║
║  ► C:\GAMES\SOUND.DRV                               ║
║                                                     ║
║                                       Cancel ▄      ║
║                                       ▀▀▀▀▀▀▀▀      ║
╚═════════════════════════════════════════════════════╝
)");
  for (int x = kLineColumn; x < kLineColumn + 48; ++x) EXPECT_EQ(screen::attr_at(x, kFileRow), 0x07) << x;
  // A shorter name leaves nothing of the longer one; a longer one is cut.
  progress_show_file("C:\\A");
  EXPECT_EQ(file_line(), "► C:\\A");
  const std::string long_path = "C:\\" + std::string(72, 'D') + "ZZZZ";  // 79, as long as a token
  progress_show_file(long_path.c_str());
  EXPECT_EQ(file_line(), "► " + long_path.substr(0, 46));
  EXPECT_NE(at(kLineColumn + 48, kFileRow, 1), "Z");
  // An idle poll leaves it open.
  EXPECT_FALSE(progress_poll());
  EXPECT_TRUE(tui::is_window(installer.copy_info_window));
}

TEST_F(UiCopyInfo, CancelRecordsCancelAndClosesTheWindow) {
  const struct {
    const char* name;
    int key;
  } rows[] = {{"Alt-C", screen::alt_key('c')}, {"Enter on Cancel", KEY_ENTER}, {"Esc", KEY_ESC}};
  for (const auto& r : rows) {
    open();
    tui::Window window = installer.copy_info_window;
    installer.dialog_result = RESULT_NONE;
    memory().push_key(r.key);
    EXPECT_TRUE(progress_poll()) << r.name;
    EXPECT_EQ(installer.dialog_result, RESULT_CANCEL) << r.name;
    EXPECT_EQ(installer.copy_info_window, nullptr) << r.name;
    EXPECT_FALSE(tui::is_window(window)) << r.name;
    // Gone for COPY, DECODE and CLOSE COPYINFO alike.
    progress_show_file("C:\\X");
    EXPECT_FALSE(progress_poll()) << r.name;
    close();
    EXPECT_EQ(installer.dialog_result, RESULT_CANCEL) << r.name;
  }
}

TEST_F(UiCopyInfo, CloseIsNoCancel) {
  open();
  tui::Window window = installer.copy_info_window;
  close();
  EXPECT_FALSE(tui::is_window(window));
  EXPECT_EQ(installer.copy_info_window, nullptr);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(row(kFileRow).find('\x10'), std::string::npos);
  close();  // nothing open: nothing happens
}

TEST_F(UiCopyInfo, SecondOpenClosesTheFirst) {
  open();
  tui::Window first = installer.copy_info_window;
  open();
  EXPECT_FALSE(tui::is_window(first));
  EXPECT_TRUE(tui::is_window(installer.copy_info_window));
  close();
  EXPECT_EQ(installer.copy_info_window, nullptr);
}

// OPEN and CLOSE COPYINFO run no pass, yet the screen shows the change at
// once: a long COPY without the window must not show it still standing.
TEST_F(UiCopyInfo, OpeningAndClosingReachTheScreenAtOnce) {
  // Between statements no pass runs, so the kit itself must show the window
  // opening and closing (a long COPY after CLOSE COPYINFO runs no passes).
  int presents = memory().presents();
  open();
  EXPECT_GT(memory().presents(), presents) << "opened";
  presents = memory().presents();
  close();
  EXPECT_GT(memory().presents(), presents) << "closed";
}

TEST_F(UiCopyInfo, StaysOpenAcrossAPrompt) {
  open();
  when_waiting({KEY_ENTER});
  set_args(context_, {"Insert the next disk.", ""});
  handle_prompt(&context_, CODE_PROMPT_MESSAGE);
  EXPECT_TRUE(all_steps_taken());
  EXPECT_EQ(installer.dialog_result, RESULT_OK);
  EXPECT_TRUE(tui::is_window(installer.copy_info_window));
}

TEST_F(UiCopyInfo, NothingWithoutTheWindow) {
  installer.dialog_result = RESULT_NONE;
  progress_show_disk();
  progress_show_file("C:\\X");
  EXPECT_FALSE(progress_poll());
  EXPECT_EQ(row(kFileRow).find('\x10'), std::string::npos);
}

// A progress window opened before MAIN has both its lines, and a PROMPT,
// which opens nothing then, still runs its one pass, which serves the window.
using UiCopyInfoBeforeMain = UiTest;

TEST_F(UiCopyInfoBeforeMain, HasItsLinesAndIsServedByAPromptsPass) {
  ScriptContext context{};
  handle_copyinfo(&context, CODE_OPEN_COPYINFO);
  ASSERT_NE(installer.copy_info_window, nullptr);
  progress_show_file("C:\\X");
  EXPECT_EQ(screen_line(kLineColumn, kFileRow, 8), "► C:\\X");
  memory().push_key(KEY_ESC);
  set_args(context, {"Hello", ""});
  handle_prompt(&context, CODE_PROMPT_MESSAGE);
  EXPECT_EQ(installer.dialog_result, RESULT_CANCEL);
  EXPECT_EQ(installer.copy_info_window, nullptr);
}

// dbCopyright stands at column 10, row 7; its lines on rows 9 to 12.
TEST_F(UiCopyInfo, CopyrightStopsAtTheFirstEmptyLineAndKeepsTheAnswer) {
  for (int16_t before : {RESULT_NONE, RESULT_OK, RESULT_CANCEL}) {
    installer.dialog_result = before;
    when_waiting(
        [] {
          EXPECT_EQ(at(13, 9, 6), "Line A");
          for (int y = 0; y < 25; ++y) {
            EXPECT_EQ(row(y).find("Line C"), std::string::npos) << y;
            EXPECT_EQ(row(y).find("Line D"), std::string::npos) << y;
          }
        },
        {before == RESULT_OK ? KEY_ESC : KEY_ENTER});
    set_args(context_, {"Line A", "", "Line C", "Line D"});
    EXPECT_EQ(handle_copyright(&context_, 0), 1);
    EXPECT_TRUE(all_steps_taken());
    EXPECT_EQ(installer.dialog_result, before);
    EXPECT_STREQ(installer.list_entries[0], "Line A");
    EXPECT_EQ(installer.list_entries[4][0], '\0');
  }
}

TEST_F(UiCopyInfo, CopyrightShowsFourLines) {
  when_waiting(
      [] {
        EXPECT_EQ(at(13, 9, 6), "Line 1");
        EXPECT_EQ(at(13, 10, 6), "Line 2");
        EXPECT_EQ(at(13, 11, 6), "Line 3");
        EXPECT_EQ(at(13, 12, 6), "Line 4");
      },
      {KEY_ENTER});
  set_args(context_, {"Line 1", "Line 2", "Line 3", "Line 4"});
  handle_copyright(&context_, 0);
  EXPECT_TRUE(all_steps_taken());
}

}  // namespace
