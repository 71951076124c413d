// The terminal backend in a real terminal: screen_demo runs under tmux, and
// the pane shows what a user would see.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "temp_dir.h"
#include "tmux_pane.h"
#include "tmux_session.h"

namespace {

class ScreenTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The demo with its standard output in a file, ready once it has drawn.
  std::unique_ptr<TmuxSession> start(TmuxSession::Options options = {}, const std::string& term = "",
                                     const std::string& flags = "") {
    std::string command = (term.empty() ? "" : "TERM=" + term + " ") + "'" + SCREEN_DEMO + "' " + flags +
                          " --pid-file '" + (dir / "pid").string() + "' > '" + (dir / "out").string() + "'";
    auto s = std::make_unique<TmuxSession>(command, options);
    EXPECT_TRUE(s->started());
    return s;
  }

  // The demo's echo of the last key: "key AA SS".
  static bool echoed(TmuxSession& s, const std::string& key) { return s.wait_for("key " + key); }

  TempDir dir;
};

TEST_F(ScreenTerminal, ShowsTheCodePageGlyphsAndGivesTheTerminalBack) {
  auto s = start();
  const char* shown[] = {
      "╔═════",        // the outer frame's top left corner
      "═══╗",          // and its top right one, at column 80
      "╚═════",        // the bottom left, on row 25
      "═══╝",          // the bottom right cell, drawn without scrolling
      "║ ► triangle",  // 0x10
      "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂",
      "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
      "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■",
      "║ inner frame",
  };
  s->wait_for_all(std::vector<std::string>(std::begin(shown), std::end(shown)));
  std::string screen = s->capture();
  for (const char* text : shown) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  EXPECT_EQ(s->format("#{alternate_on}"), "1");
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0) << s->capture();
  EXPECT_TRUE(s->wait_format("#{alternate_on}", "0"));
  // The backend talks to the terminal, so standard output stayed the program's.
  EXPECT_EQ(TempDir::read_file(dir / "out"), "demo done\n");
}

TEST_F(ScreenTerminal, ShowsTheSixteenColours) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("BRIGHT")) << s->capture();
  Pane pane = Pane::capture(*s);
  // Each swatch "fNN" in its own foreground on black: the bright ones are
  // the terminal's colours 8-15, not bold dark ones.
  for (int colour = 1; colour < 16; ++colour) {
    char label[8];
    std::snprintf(label, sizeof label, "f%02d", colour);
    PaneCell c = pane.cell_of(label);
    EXPECT_EQ(c.fg, colour) << label;
    EXPECT_EQ(c.bg, 0) << label;
  }
  PaneCell bright = pane.cell_of("BRIGHT");  // yellow on red
  EXPECT_EQ(bright.fg, 14);
  EXPECT_EQ(bright.bg, 4);
  PaneCell title = pane.cell_of("Screen demo");  // white on blue
  EXPECT_EQ(title.fg, 15);
  EXPECT_EQ(title.bg, 1);
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, EightColourTerminalShowsBrightAsBold) {
  auto s = start({}, "xterm");  // 8 colours, 64 pairs
  ASSERT_TRUE(s->wait_for("BRIGHT")) << s->capture();
  Pane pane = Pane::capture(*s);
  for (int colour = 1; colour < 16; ++colour) {
    char label[8];
    std::snprintf(label, sizeof label, "f%02d", colour);
    PaneCell c = pane.cell_of(label);
    EXPECT_EQ(c.fg, colour & 7) << label;
    EXPECT_EQ(c.bold, colour >= 8) << label;
    EXPECT_EQ(c.bg, 0) << label;
  }
  // Light grey on black takes the terminal's fixed pair.
  s->send_keys({"Up"});
  ASSERT_TRUE(echoed(*s, "00 48"));
  PaneCell f00 = Pane::capture(*s).cell_of("f00");  // black on light grey
  EXPECT_EQ(f00.fg, 0);
  EXPECT_EQ(f00.bg, 7);
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, MonochromeTerminalUsesReverseAndBold) {
  auto s = start({}, "xterm-mono");
  ASSERT_TRUE(s->wait_for("BRIGHT")) << s->capture();
  Pane pane = Pane::capture(*s);
  struct Row {
    const char* text;
    bool bold, reverse;
  };
  const Row rows[] = {
      {"f00", false, true},          // black on light grey
      {"f07", false, false},         // light grey on black
      {"f14", true, false},          // yellow on black
      {"BRIGHT", true, false},       // yellow on red, a dark background
      {"Screen demo", true, false},  // white on blue
  };
  for (const Row& r : rows) {
    PaneCell c = pane.cell_of(r.text);
    EXPECT_EQ(c.bold, r.bold) << r.text;
    EXPECT_EQ(c.reverse, r.reverse) << r.text;
    EXPECT_EQ(c.fg, -1) << r.text << ": no colours at all";
    EXPECT_EQ(c.bg, -1) << r.text;
  }
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, MouseReportsInCells) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("Screen demo")) << s->capture();
  // The terminal's reports (SGR form, 1-based): left press at column 11, row 5.
  s->send_text("\033[<0;11;5M");
  EXPECT_TRUE(s->wait_for("mouse 0 1 10,4")) << s->capture();
  s->send_text("\033[<0;11;5m");
  EXPECT_TRUE(s->wait_for("mouse 1 1 10,4")) << s->capture();
  // A second press on the same cell soon after is a double click.
  s->send_text("\033[<0;11;5M");
  EXPECT_TRUE(s->wait_for("mouse 2 1 10,4")) << s->capture();
  s->send_text("\033[<0;11;5m");
  s->send_text("\033[<2;31;6M");  // right button
  EXPECT_TRUE(s->wait_for("mouse 0 2 30,5")) << s->capture();
  s->send_text("\033[<2;31;6m");
  EXPECT_TRUE(s->wait_for("mouse 1 2 30,5")) << s->capture();
  // Dragging with the left button held reports the cells passed.
  s->send_text("\033[<0;12;5M");
  s->send_text("\033[<32;14;7M");
  EXPECT_TRUE(s->wait_for("mouse 3 1 13,6")) << s->capture();
  s->send_text("\033[<0;14;7m");
  EXPECT_TRUE(s->wait_for("mouse 1 1 13,6")) << s->capture();
  // Outside the grid nothing is reported; the key behind shows it was read.
  s->send_text("\033[<0;90;5M\033[<0;90;5m");
  s->send_keys({"F2"});
  ASSERT_TRUE(echoed(*s, "00 3C"));
  EXPECT_NE(s->capture().find("mouse 1 1 13,6"), std::string::npos) << s->capture();
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, SuspendHandsTheTerminalBackAndResumeRepaints) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("Screen demo")) << s->capture();
  s->send_text("s");
  EXPECT_TRUE(s->wait_for("outside the screen")) << s->capture();
  EXPECT_EQ(s->format("#{alternate_on}"), "0");
  EXPECT_TRUE(s->wait_for("Screen demo")) << s->capture();
  EXPECT_EQ(s->format("#{alternate_on}"), "1");
  EXPECT_EQ(s->capture().find("outside the screen"), std::string::npos) << "everything is drawn again";
  s->send_keys({"Up"});
  EXPECT_TRUE(echoed(*s, "00 48")) << "keys arrive again";
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, KeysArriveAsBiosKeystrokes) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("Screen demo")) << s->capture();
  struct Row {
    const char* tmux_key;
    const char* bios;  // ASCII and scan code in hex
  };
  const Row rows[] = {
      {"Up", "00 48"},     {"Down", "00 50"},  {"Left", "00 4B"},   {"Right", "00 4D"},
      {"Home", "00 47"},   {"End", "00 4F"},   {"PPage", "00 49"},  {"NPage", "00 51"},
      {"IC", "00 52"},     {"DC", "00 53"},    {"F1", "00 3B"},     {"F10", "00 44"},
      {"Tab", "09 0F"},    {"BTab", "00 0F"},  {"Enter", "0D 1C"},  {"BSpace", "08 0E"},
      {"Escape", "1B 01"}, {"M-x", "00 2D"},   {"M-o", "00 18"},    {"a", "61 1E"},
      {"Z", "5A 2C"},      {"5", "35 06"},     {"C-b", "02 30"},    {"Space", "20 39"},
      {"F11", "00 85"},    {"F12", "00 86"},   {"KPEnter", "0D 1C"}, {"M-Z", "00 2C"},
  };
  for (const Row& r : rows) {
    // A different key in between, so that each row shows its own echo.
    s->send_keys({"F2"});
    ASSERT_TRUE(echoed(*s, "00 3C")) << s->capture();
    s->send_keys({r.tmux_key});
    EXPECT_TRUE(echoed(*s, r.bios)) << r.tmux_key << "\n" << s->capture();
  }
  // The eighth-bit form of Alt-a, and typed text outside ASCII (é is 0x82).
  s->send_bytes({0xE1});
  EXPECT_TRUE(echoed(*s, "00 1E")) << s->capture();
  s->send_text("é");
  EXPECT_TRUE(echoed(*s, "82 00")) << s->capture();
  // Esc and then a key after the Esc delay are two keys.
  s->send_keys({"Escape"});
  ASSERT_TRUE(echoed(*s, "1B 01"));
  usleep(300 * 1000);
  s->send_keys({"b"});
  EXPECT_TRUE(echoed(*s, "62 30")) << s->capture();
  EXPECT_TRUE(s->wait_for("62 30 1B 01")) << s->capture();
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, OnlyChangedCellsAreSent) {
  auto s = start();
  ASSERT_TRUE(s->wait_for("BRIGHT")) << s->capture();
  std::string bytes = (dir / "bytes").string();
  ASSERT_TRUE(s->tmux({"pipe-pane", "-t", "main", "-o", "cat > '" + bytes + "'"}));
  s->send_keys({"Up"});
  ASSERT_TRUE(echoed(*s, "00 48"));
  s->tmux({"pipe-pane", "-t", "main"});  // closes the pipe; cat then ends
  std::string sent;
  for (int i = 0; i < 50 && sent.size() <= 10; ++i) {
    usleep(20 * 1000);
    sent = TempDir::read_file(bytes);
  }
  // The echo rows changed, some 25 cells; the whole screen is over 2000.
  EXPECT_GT(sent.size(), 10u);
  EXPECT_LT(sent.size(), 300u) << sent;
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, TooSmallTerminalShowsMessageUntilResized) {
  TmuxSession::Options small;
  small.width = 70;
  small.height = 20;
  auto s = start(small);
  ASSERT_TRUE(s->wait_for("Please make the terminal at least 80 x 25")) << s->capture();
  EXPECT_EQ(s->capture().find("Screen demo"), std::string::npos);
  // Keys still arrive and are drawn into the grid meanwhile.
  s->send_keys({"Up"});
  ASSERT_TRUE(s->resize(90, 30));
  ASSERT_TRUE(s->wait_for_all({"Screen demo", "resizes 1"})) << s->capture();
  std::string screen = s->capture();
  EXPECT_EQ(screen.find("Please make"), std::string::npos) << screen;
  EXPECT_NE(screen.find("key 00 48"), std::string::npos) << screen;
  EXPECT_NE(screen.find("resizes 1"), std::string::npos) << screen;
  // The grid stands centred, 5 columns in and 2 rows down; the rest stays blank.
  Pane pane = Pane::capture(*s);
  EXPECT_EQ(pane.picture(0, 0, 8, 4), "\n\n\n     ╔══\n     ║ S\n") << pane.picture();
  EXPECT_EQ(pane.picture(82, 25, 8, 5), "\n  ║\n══╝\n\n\n\n") << pane.picture();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 90; ++x) {
      if (x >= 5 && x < 85 && y >= 2 && y < 27) continue;
      ASSERT_EQ(pane.cell(x, y).ch, U' ') << x << "," << y;
    }
  // A click is reported in cells of the grid, and nothing for one beside it.
  s->send_text("\033[<0;16;7M\033[<0;16;7m");
  EXPECT_TRUE(s->wait_for("mouse 1 1 10,4")) << s->capture();
  s->send_text("\033[<0;3;7M\033[<0;3;7m");
  s->send_keys({"F2"});
  ASSERT_TRUE(echoed(*s, "00 3C"));
  EXPECT_NE(s->capture().find("mouse 1 1 10,4"), std::string::npos) << s->capture();
  ASSERT_TRUE(s->resize(80, 24));
  EXPECT_TRUE(s->wait_for("Please make the terminal at least 80 x 25")) << s->capture();
  ASSERT_TRUE(s->resize(80, 25));
  EXPECT_TRUE(s->wait_for("Screen demo")) << s->capture();
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

// A resize whose signal never comes is still seen, by the size check of a
// long wait, and counts once.
TEST_F(ScreenTerminal, ResizeSeenWithoutItsSignal) {
  TmuxSession::Options small;
  small.width = 70;
  small.height = 20;
  auto s = start(small, "", "--block-winch");
  ASSERT_TRUE(s->wait_for("Please make the terminal at least 80 x 25")) << s->capture();
  ASSERT_TRUE(s->resize(80, 25));
  ASSERT_TRUE(s->wait_for("Screen demo")) << s->capture();
  EXPECT_TRUE(s->wait_for("resizes 1")) << s->capture();
  s->send_keys({"Up"});
  ASSERT_TRUE(echoed(*s, "00 48"));
  EXPECT_NE(s->capture().find("resizes 1"), std::string::npos) << s->capture();
  s->send_text("q");
  EXPECT_EQ(s->wait_exit(), 0);
}

TEST_F(ScreenTerminal, SignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    auto s = start();
    ASSERT_TRUE(s->wait_for("Screen demo")) << s->capture();
    ASSERT_EQ(s->format("#{alternate_on}"), "1");
    int pid = 0;
    std::ifstream(dir / "pid") >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    // Ended by the signal itself, so the shell sees 128 + its number.
    EXPECT_EQ(s->wait_exit(), 128 + sig) << s->capture();
    EXPECT_TRUE(s->wait_format("#{alternate_on}", "0"));
    std::filesystem::remove(dir / "pid");
  }
}

}  // namespace
