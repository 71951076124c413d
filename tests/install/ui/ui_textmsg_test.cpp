// TEXTMSG, the one-line text control.
#include "install/script/codes.h"
#include "install/ui/copy_progress.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "install/ui/textmsg.h"
#include "ui_fixture.h"

namespace {

// Checks the TEXTMSG control class: how it is registered, and what painting does to a line feed at
// the end of its text. SetUp runs MAIN before the tests open windows, most often the copy
// information window, whose file line is such a control. The tests set the text directly, send
// MSG_PAINT themselves, and then compare the stored text or the screen cells.
class UiTextMsg : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    set_args(context_, {"Install"});
    handle_main(&context_, 0);
  }
  ScriptContext context_{};
};

TEST_F(UiTextMsg, IsRegisteredAsATextBoxInRow20) {
  const tui::ClassDef* def = tui::class_def(TEXTMSG);
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->name, "TEXTMSG");
  EXPECT_EQ(tui::class_number("TEXTMSG"), 20);
  EXPECT_EQ(def->base, tui::TEXTBOX);
  EXPECT_EQ(def->attributes, 0u);
  // Each row is foreground, then background. Pair 1 is the reversed one, 0 on 7, and the three
  // colour schemes must hold the same four pairs.
  const int expected[4][2] = {{0, 7}, {7, 0}, {0, 7}, {0, 7}};
  for (int scheme = 0; scheme < 3; ++scheme)
    for (int pair = 0; pair < 4; ++pair) {
      EXPECT_EQ(def->colours[scheme].pair[pair].fg, expected[pair][0]) << scheme << " " << pair;
      EXPECT_EQ(def->colours[scheme].pair[pair].bg, expected[pair][1]) << scheme << " " << pair;
    }
}

// The file line of the progress window is a 48-column TEXTMSG at column 15,
// row 12.
TEST_F(UiTextMsg, PaintsItsWidthGreyOnBlackAndDropsTheLineFeed) {
  handle_copyinfo(&context_, CODE_OPEN_COPYINFO);
  tui::Window control = tui::control_of(installer.copy_info_window, ID_FILETEXT);
  ASSERT_NE(control, nullptr);
  tui::text_of(control) = "Miralune Demo Disk 1\n";
  tui::send_message(control, tui::MSG_PAINT);
  EXPECT_EQ(tui::text_of(control), "Miralune Demo Disk 1");
  EXPECT_EQ(screen_line(15, 12, 48), "Miralune Demo Disk 1");
  // The text fills 20 of the 48 cells; the loop covers the blank rest too, so the control must
  // paint its full width.
  for (int x = 15; x < 15 + 48; ++x) EXPECT_EQ(screen::attr_at(x, 12), 0x07) << x;
  // The text as the kit's reading gives it back.
  char back[kLineSize];
  tui::get_item_text(installer.copy_info_window, ID_FILETEXT, back, kLineSize - 1);
  EXPECT_STREQ(back, "Miralune Demo Disk 1");
}

TEST_F(UiTextMsg, HiddenOrTemplateLessPaintsAsATextBox) {
  handle_copyinfo(&context_, CODE_OPEN_COPYINFO);
  tui::Window control = tui::control_of(installer.copy_info_window, ID_FILETEXT);
  ASSERT_NE(control, nullptr);
  tui::send_message(installer.copy_info_window, tui::MSG_HIDE);
  tui::text_of(control) = "hidden\n";
  tui::send_message(control, tui::MSG_PAINT);
  EXPECT_EQ(tui::text_of(control), "hidden\n");

  // This one is visible but created directly, not as an item of a dialog, and so keeps its line
  // feed.
  tui::Window loose = tui::create_window(TEXTMSG, nullptr, 2, 2, 1, 20, nullptr, installer.app_window, nullptr, 0);
  ASSERT_NE(loose, nullptr);
  tui::text_of(loose) = "loose\n";
  tui::send_message(loose, tui::MSG_PAINT);
  EXPECT_EQ(tui::text_of(loose), "loose\n");
}

}  // namespace
