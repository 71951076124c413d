// The setup binary itself: its command line, its exit status without a
// terminal, and one whole run in a real terminal under tmux, with the arrow
// keys, the colours and the files left behind.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "setup_pictures.h"
#include "temp_dir.h"
#include "tmux_pane.h"
#include "tmux_session.h"
#include "transcript.h"

namespace {

std::string setup_binary() {
  const char* bin = std::getenv("TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/setup";
}

using Outcome = ProgramRun;

// Runs setup in `cwd` in a session of its own, so that it has no controlling
// terminal, with standard input from /dev/null.
Outcome run_detached(const std::vector<std::string>& args, const TempDir& cwd) {
  return run_program(setup_binary(), args, {.cwd = cwd.str(), .env = {}});
}

TEST(SetupProgram, HelpSaysWhatItDoesAndWhereItLooks) {
  TempDir dir;
  Outcome o = run_detached({"--help"}, dir);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  for (const char* word : {"Usage: setup", "current directory", "soundrv.com", "midpak.adv", "miralune.cfg"})
    EXPECT_NE(o.out.find(word), std::string::npos) << word << " missing from:\n" << o.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "--help touches nothing";
}

TEST(SetupProgram, WithoutATerminalItSaysSoAndEndsWithOne) {
  TempDir dir;
  dir.write("IBMBAK.COM", "driver");
  Outcome o = run_detached({}, dir);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("terminal"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(dir.read("IBMBAK.COM"), "driver");
  EXPECT_FALSE(std::filesystem::exists(dir / "MIRALUNE.CFG"));
}

// In a terminal that cannot show the screen nothing is drawn and nothing is
// touched; nothing leaks either (no suppressions: curses is never started).
TEST(SetupProgram, ATerminalThatCannotShowTheScreenIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("game/IBMBAK.COM", "driver");
  const struct {
    const char* term;
    const char* err;
  } rows[] = {
      {"dumb", "setup: the terminal 'dumb' (TERM) cannot place the cursor, so it cannot show the screen\n"},
      {"no-such-terminal", "setup: unknown terminal type 'no-such-terminal' (TERM)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.term);
    TmuxSession s("TERM=" + std::string(row.term) + " '" + setup_binary() + "' 2> ../err",
                  {.cwd = (dir / "game").string(), .env = {{"LSAN_OPTIONS", ""}}});
    ASSERT_TRUE(s.started());
    EXPECT_EQ(s.wait_exit(15000), 1);
    EXPECT_EQ(dir.read("err"), row.err);
    EXPECT_EQ(s.capture().find_first_not_of("\n "), std::string::npos) << s.capture();
    EXPECT_EQ(dir.read("game/IBMBAK.COM"), "driver");
    EXPECT_FALSE(std::filesystem::exists(dir / "game/MIRALUNE.CFG"));
  }
}

// A run variable that names no run of ours (left over, or made up) is
// passed over: setup runs as it would without it.
TEST(SetupProgram, AVariableThatNamesNoRunIsPassedOver) {
  for (const char* value : {"0", "2", "999", "abc", "-1", ""}) {
    setenv("INSTALLKIT_RUN", value, 1);
    TempDir dir;
    Outcome o = run_detached({}, dir);
    EXPECT_EQ(o.status, 1) << value;
    EXPECT_NE(o.err.find("terminal"), std::string::npos) << value << ": " << o.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << value;
  }
  unsetenv("INSTALLKIT_RUN");
}

TEST(SetupProgram, VersionAndAWrongCommandLine) {
  TempDir dir;
  Outcome version = run_detached({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup ", 0), 0u) << version.out;
  // Anything else is a usage error, before a screen or a file is touched.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"SETUP.CFG"}, {"--help", "extra"}, {"--version", "--help"}}) {
    Outcome o = run_detached(args, dir);
    EXPECT_EQ(o.status, 2) << args[0];
    EXPECT_EQ(o.out, "") << args[0];
    EXPECT_NE(o.err.find("Usage: setup"), std::string::npos) << o.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SetupProgram, ReplaysKeysWithoutATerminal) {
  TempDir dir;
  dir.write("IBMBAK.COM", "speaker");
  dir.write("PCSPKR.ADV", "speaker music");
  const std::string keys = dir.write("run/setup.keys", "Enter\nEnter\n# Save\nEnter\n").string();
  const std::string transcript = (dir / "run/setup.transcript").string();
  Outcome o = run_detached({"--keys", keys, "--transcript", transcript}, dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(dir.read("MIRALUNE.CFG"), "110");  // the first-run choices, saved
  EXPECT_EQ(dir.read("SOUNDRV.COM"), "speaker");
  const std::vector<TranscriptScreen> screens = read_transcript(TempDir::read_file(transcript));
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].heading, "--- wait 1: setup, key Enter");
  EXPECT_EQ(screens[2].heading, "--- wait 3: setup, key Enter");
  EXPECT_EQ(transcript_picture(screens[0]), kFirstScreen);

  // One key short: the last wait is named, and nothing is saved.
  TempDir short_run;
  const std::string one = short_run.write("run/one.keys", "Enter\n").string();
  const std::string cut = (short_run / "run/one.transcript").string();
  o = run_detached({"--keys=" + one, "--transcript=" + cut}, short_run);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "setup: the keys ran out at wait 2; its screen ends the transcript " + cut + "\n");
  EXPECT_FALSE(std::filesystem::exists(short_run / "MIRALUNE.CFG"));

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--keys"}, {"--transcript", transcript}, {"--keys", keys, "--record", keys}}) {
    o = run_detached(args, short_run);
    EXPECT_EQ(o.status, 2) << args[0];
    EXPECT_NE(o.err.find("Usage: setup"), std::string::npos) << o.err;
  }
}

// Row `row` (from 1) of a plain capture.
std::string pane_line(const std::string& screen, int row) {
  size_t at = 0;
  for (int r = 1; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return "";
  return screen.substr(at, screen.find('\n', at) - at);
}

// The PC colours setup uses.
constexpr int kNoColour = -2;  // not checked
constexpr int kBlue = 1, kCyan = 3, kRed = 4, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

TEST(SetupProgram, RunInARealTerminal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string blaster = std::string("SB driver\0\xFF\r\n", 14) + std::string(70000, 'b');
  dir.write("SBLASTER.COM", blaster);
  dir.write("IBMBAK.COM", "speaker");
  dir.write("PCSPKR.ADV", "speaker music");
  dir.write("miralune.cfg", "11099");  // SBFM.ADV is missing on purpose

  TmuxSession s("'" + setup_binary() + "'", {.cwd = dir.str(), .env = {}});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for_all({"↓ more ↓", "Press Enter to select an item or press Esc to cancel Setup."})) << s.capture();

  Pane pane = Pane::capture(s);
  EXPECT_EQ(pane.picture(0, 0, 80, 25), kFirstScreen);

  // A terminal may draw a run of blanks by erasing it, which keeps only the
  // background; so foregrounds are checked on characters only.
  struct Colour {
    const char* what;
    int x, y, fg, bg;
  } colours[] = {
      {"title", 28, 2, kWhite, kBlue},
      {"title frame", 26, 2, kCyan, kBlue},
      {"blank beside the title", 27, 2, kNoColour, kBlue},
      {"prompt", 10, 5, kYellow, kBlue},
      {"menu frame", 25, 11, kLightMagenta, kBlue},
      {"marker", 36, 19, kLightMagenta, kBlue},
      {"menu row", 28, 8, kYellow, kBlue},
      {"highlighted text", 36, 9, kYellow, kRed},
      {"highlight start", 26, 9, kNoColour, kRed},
      {"highlight end", 50, 9, kNoColour, kRed},
      {"frame after the highlight", 51, 9, kLightMagenta, kBlue},
      {"help line", 12, 21, kYellow, kBlue},
  };
  for (const Colour& c : colours) {
    PaneCell cell = pane.cell(c.x, c.y);
    if (c.fg != kNoColour) {
      EXPECT_EQ(cell.fg, c.fg) << c.what;
    }
    EXPECT_EQ(cell.bg, c.bg) << c.what;
  }

  // Down to Talix Brennor II: the list scrolls, both markers show.
  for (int i = 0; i < 7; ++i) s.send_keys({"Down"});
  // Row 9 shows Adlib Gold only once the window starts at entry 3 of the list.
  ASSERT_TRUE(s.wait_until([](const std::string& screen) {
    return pane_line(screen, 9).find("Adlib Gold") != std::string::npos &&
           pane_line(screen, 14).find("Talix Brennor II") != std::string::npos;
  })) << s.capture();
  pane = Pane::capture(s);
  EXPECT_EQ(pane.picture(25, 7, 27, 13), R"(
╔════════ ↑ more ↑ ═══════╗
║ Adlib Gold              ║
║ Sound Blaster           ║
║ Sound Blaster Pro       ║
║ Talix Parlette          ║
║ Talix Kestrone          ║
║ Talix Brennor II        ║
║ Lantastic Voice Adapter ║
║ Echo II                 ║
║ Sound Source            ║
║ Digispeech              ║
║ Tandy EX/TX/SX/HX       ║
╚════════ ↓ more ↓ ═══════╝
)");
  EXPECT_EQ(pane.cell(26, 13).bg, kRed);

  // Sound Blaster, then the music menu opens on PC Speaker; Sound Blaster there too.
  s.send_keys({"Up", "Up", "Up", "Up", "Enter"});
  ASSERT_TRUE(s.wait_for("Select the sound card or device to use for music.")) << s.capture();
  s.send_keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(s.wait_for("Save - Use the selected setup")) << s.capture();
  pane = Pane::capture(s);
  EXPECT_EQ(pane.picture(18, 5, 42, 14), R"(
╔════════════════════════════════════════╗
║             Selected Setup             ║
║                                        ║
║ Sound Effects:  Sound Blaster          ║
║         Music:  Sound Blaster          ║
║                                        ║
╚════════════════════════════════════════╝


    ╔═══════════════════════════════╗
    ║ Save - Use the selected setup ║
    ║ Cancel - Do not use the setup ║
    ║ Revise - Re-run setup program ║
    ╚═══════════════════════════════╝
)");
  EXPECT_EQ(pane.cell(23, 15).bg, kRed);
  EXPECT_EQ(pane.cell(18, 5).fg, kCyan);

  // Save: the music driver is missing, so the error box shows below the
  // summary, in place of the menu.
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Press Enter to continue")) << s.capture();
  pane = Pane::capture(s);
  EXPECT_EQ(pane.picture(0, 0, 80, 25), R"(

                          ╔════════════════════════╗
                          ║ Miralune Setup Program ║
                          ╚════════════════════════╝

                  ╔════════════════════════════════════════╗
                  ║             Selected Setup             ║
                  ║                                        ║
                  ║ Sound Effects:  Sound Blaster          ║
                  ║         Music:  Sound Blaster          ║
                  ║                                        ║
                  ╚════════════════════════════════════════╝









          ╔═════════════════════════ Error ════════════════════════╗
          ║ Unable to find file SBFM.ADV. Run the Install program. ║
          ╚════════════════════════════════════════════════════════╝
             Press Enter to continue or press Esc to cancel Setup
)");
  EXPECT_EQ(pane.cell(37, 21).fg, kRed);
  EXPECT_EQ(pane.cell(12, 22).fg, kLightRed);
  EXPECT_EQ(pane.cell(10, 22).fg, kLightMagenta);

  s.send_keys({"Enter"});
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(dir.read("SOUNDRV.COM"), blaster);
  EXPECT_FALSE(std::filesystem::exists(dir / "MIDPAK.ADV"));
  EXPECT_EQ(dir.read("miralune.cfg"), "40099");
}

}  // namespace
