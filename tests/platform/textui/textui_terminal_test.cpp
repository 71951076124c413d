// The window kit in a real terminal: textui_demo under tmux, driven with real
// keys, read back from the pane.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "tmux_pane.h"
#include "tmux_session.h"

namespace {

class TextuiTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  std::unique_ptr<TmuxSession> start() {
    const std::string command = std::string("'") + TEXTUI_DEMO + "' > '" + (dir.path() / "out").string() + "'";
    auto s = std::make_unique<TmuxSession>(command);
    EXPECT_TRUE(s->started());
    return s;
  }

  std::string output() {
    std::ifstream in(dir.path() / "out");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::string line(const std::string& screen, int y) {
    std::istringstream in(screen);
    std::string row;
    for (int i = 0; i <= y && std::getline(in, row); ++i) {
    }
    return row;
  }

  TempDir dir;
};

TEST_F(TextuiTerminal, ShowsTheWindowsAndAnswersWithRealKeys) {
  auto s = start();
  ASSERT_TRUE(s->wait_for_all({" F1=Help", "Choose a device", "C:\\GAMES"})) << s->capture();
  // The application window: its title centred in the frame, the menu row,
  // the status line; the dialog with its frame, the list's own frame, the
  // scroll bar and the buttons without their "~".
  const Pane pane = Pane::capture(*s);
  EXPECT_EQ(pane.picture(0, 0, 80, 24), R"(
╔ ≡                             Window Kit Demo                                ╗
║  File  Help                                                                  ║
║                                                                              ║
║                                                                              ║
║          ╔ ≡                  Choose a device                    ╗           ║
║          ║                                                       ║           ║
║          ║  Pick a sound device and a directory.                 ║           ║
║          ║                                                       ║           ║
║          ║  PC Speaker                                           ║           ║
║          ║                                                       ║           ║
║          ║  ┌──────────────────────────────────────┐     Ok   ▄  ║           ║
║          ║  │No sound                              ▲   ▀▀▀▀▀▀▀▀  ║           ║
║          ║  │PC Speaker                            ▓   Cancel ▄  ║           ║
║          ║  │Sound card, 8 bit                     ░   ▀▀▀▀▀▀▀▀  ║           ║
║          ║  │Sound card, 16 bit                    ░             ║           ║
║          ║  │Wave table                            ▼             ║           ║
║          ║  └──────────────────────────────────────┘             ║           ║
║          ║                                                       ║           ║
║          ║  C:\GAMES                                             ║           ║
║          ║                                                       ║           ║
║          ╚═══════════════════════════════════════════════════════╝           ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)") << pane.picture();
  EXPECT_EQ(pane.picture(0, 24, 71, 1), "\n F1=Help\n");  // left of the clock

  // Down moves the highlight and the description follows it; Tab goes to
  // the edit field, End and typing edit it, Enter there is OK.
  s->send_keys({"Down"});
  ASSERT_TRUE(s->wait_until([](const std::string& now) { return line(now, 8).find("Sound card, 8 bit") != std::string::npos; }))
      << s->capture();
  s->send_keys({"Tab"});
  s->send_keys({"End"});
  s->send_text("\\MIRA");
  ASSERT_TRUE(s->wait_for("C:\\GAMES\\MIRA")) << s->capture();
  s->send_keys({"Enter"});
  ASSERT_EQ(s->wait_exit(), 0) << s->capture();
  EXPECT_EQ(output(), "answer ok=1 selection=2 edit=C:\\GAMES\\MIRA\n");
}

TEST_F(TextuiTerminal, AltWithTheMarkedLetterPressesCancel) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("Choose a device")) << s->capture();
  s->send_keys({"M-c"});
  ASSERT_EQ(s->wait_exit(), 0) << s->capture();
  EXPECT_EQ(output(), "answer ok=0 selection=-1 edit=\n");
}

}  // namespace
