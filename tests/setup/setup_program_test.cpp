// The setup binary itself: its command line, its exit status without a
// terminal, and one whole run in a real terminal under tmux, with the arrow
// keys, the colours and the files left behind.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tmux_session.h"

extern char** environ;

namespace {

std::string setup_binary() {
  const char* bin = std::getenv("TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/setup";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs setup in `cwd` in a session of its own, so that it has no controlling
// terminal, with standard input from /dev/null.
Outcome run_detached(const std::vector<std::string>& args, const TempDir& cwd) {
  std::string out = (cwd / "stdout.txt").string(), err = (cwd / "stderr.txt").string();
  std::vector<std::string> all = {setup_binary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(cwd.path());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  Outcome o;
  int status = 0;
  if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
  o.out = TempDir::read_file(out);
  o.err = TempDir::read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return o;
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

// One cell of the pane: its character and its colours as the terminal's
// SGR numbers give them (0-7 normal, 8-15 bright; -1 the default).
struct PaneCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
};
using Pane = std::vector<std::vector<PaneCell>>;

// The pane with its colours, trailing blanks kept.
std::string capture_colours(TmuxSession& s) {
  return s.tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}).value_or("");
}

// Reads `capture-pane -e` output into rows of cells; colours carry over
// from one row to the next.
Pane parse_pane(const std::string& text) {
  Pane pane(1);
  int fg = -1, bg = -1;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      pane.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> p;
        std::string params = text.substr(i + 2, end - i - 2);
        for (size_t at = 0; at <= params.size();) {
          size_t semi = params.find(';', at);
          if (semi == std::string::npos) semi = params.size();
          p.push_back(semi > at ? std::atoi(params.substr(at, semi - at).c_str()) : 0);
          at = semi + 1;
        }
        for (size_t k = 0; k < p.size(); ++k) {
          int n = p[k];
          if (n == 0) fg = bg = -1;
          else if (n >= 30 && n <= 37) fg = n - 30;
          else if (n >= 90 && n <= 97) fg = n - 90 + 8;
          else if (n == 39) fg = -1;
          else if (n >= 40 && n <= 47) bg = n - 40;
          else if (n >= 100 && n <= 107) bg = n - 100 + 8;
          else if (n == 49) bg = -1;
          else if ((n == 38 || n == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (n == 38 ? fg : bg) = p[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else {
      // UTF-8
      int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = len == 1 ? c : c & (0x7F >> len);
      for (int k = 1; k < len && i + k < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      pane.back().push_back(PaneCell{cp, fg, bg});
      i += static_cast<size_t>(len);
    }
  }
  return pane;
}

// Text of `width` cells from column `column` of row `row` (both from 1).
std::u32string pane_text(const Pane& pane, int column, int row, int width) {
  std::u32string out;
  for (int c = column; c < column + width; ++c) {
    const auto& r = pane[static_cast<size_t>(row - 1)];
    out += static_cast<size_t>(c - 1) < r.size() ? r[static_cast<size_t>(c - 1)].ch : U' ';
  }
  return out;
}
PaneCell pane_cell(const Pane& pane, int column, int row) {
  const auto& r = pane.at(static_cast<size_t>(row - 1));
  return static_cast<size_t>(column - 1) < r.size() ? r[static_cast<size_t>(column - 1)] : PaneCell{};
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

// Terminal colours of the PC colours setup uses.
constexpr int kNoColour = -2;  // not checked
constexpr int kBlue = 4, kRed = 1, kBrightYellow = 11, kWhite = 15, kCyan = 6, kLightMagenta = 13, kLightRed = 9;

std::string dump(const Pane& pane) {
  std::string out;
  for (const auto& r : pane) {
    for (const auto& c : r) out += c.ch < 0x80 ? static_cast<char>(c.ch) : '#';
    out += '\n';
  }
  return out;
}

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

  Pane pane = parse_pane(capture_colours(s));
  ASSERT_GE(pane.size(), 25u) << dump(pane);
  EXPECT_EQ(pane_text(pane, 27, 3, 26), U"║ Miralune Setup Program ║") << dump(pane);
  EXPECT_EQ(pane_text(pane, 27, 2, 2), U"╔═");
  EXPECT_EQ(pane_text(pane, 11, 6, 57), U"Select the sound card or device to use for sound effects.");
  EXPECT_EQ(pane_text(pane, 26, 8, 27), U"╔" + std::u32string(25, U'═') + U"╗");
  EXPECT_EQ(pane_text(pane, 26, 20, 27), U"╚════════ ↓ more ↓ ═══════╝");
  EXPECT_EQ(pane_text(pane, 26, 10, 27), U"║ PC Speaker              ║");
  EXPECT_EQ(pane_text(pane, 13, 22, 54), U"Use the Up and Down arrow keys to make your selection.");
  EXPECT_EQ(pane_text(pane, 10, 24, 59), U"Press Enter to select an item or press Esc to cancel Setup.");

  // A terminal may draw a run of blanks by erasing it, which keeps only the
  // background; so foregrounds are checked on characters only.
  struct Colour {
    const char* what;
    int column, row, fg, bg;
  } colours[] = {
      {"title", 29, 3, kWhite, kBlue},
      {"title frame", 27, 3, kCyan, kBlue},
      {"blank beside the title", 28, 3, kNoColour, kBlue},
      {"prompt", 11, 6, kBrightYellow, kBlue},
      {"menu frame", 26, 12, kLightMagenta, kBlue},
      {"marker", 37, 20, kLightMagenta, kBlue},
      {"menu row", 29, 9, kBrightYellow, kBlue},
      {"highlighted text", 37, 10, kBrightYellow, kRed},
      {"highlight start", 27, 10, kNoColour, kRed},
      {"highlight end", 51, 10, kNoColour, kRed},
      {"frame after the highlight", 52, 10, kLightMagenta, kBlue},
      {"help line", 13, 22, kBrightYellow, kBlue},
  };
  for (const Colour& c : colours) {
    PaneCell cell = pane_cell(pane, c.column, c.row);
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
  pane = parse_pane(capture_colours(s));
  EXPECT_EQ(pane_text(pane, 26, 14, 27), U"║ Talix Brennor II        ║") << dump(pane);
  EXPECT_EQ(pane_cell(pane, 27, 14).bg, kRed);
  EXPECT_EQ(pane_text(pane, 26, 9, 27), U"║ Adlib Gold              ║");
  EXPECT_EQ(pane_text(pane, 26, 20, 27), U"╚════════ ↓ more ↓ ═══════╝");

  // Sound Blaster, then the music menu opens on PC Speaker; Sound Blaster there too.
  s.send_keys({"Up", "Up", "Up", "Up", "Enter"});
  ASSERT_TRUE(s.wait_for("Select the sound card or device to use for music.")) << s.capture();
  s.send_keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(s.wait_for("Save - Use the selected setup")) << s.capture();
  pane = parse_pane(capture_colours(s));
  EXPECT_EQ(pane_text(pane, 19, 9, 42), U"║ Sound Effects:  Sound Blaster          ║") << dump(pane);
  EXPECT_EQ(pane_text(pane, 19, 10, 42), U"║         Music:  Sound Blaster          ║");
  EXPECT_EQ(pane_text(pane, 23, 16, 33), U"║ Save - Use the selected setup ║");
  EXPECT_EQ(pane_cell(pane, 24, 16).bg, kRed);
  EXPECT_EQ(pane_cell(pane, 19, 6).fg, kCyan);

  // Save: the music driver is missing, so the error box shows.
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Press Enter to continue")) << s.capture();
  pane = parse_pane(capture_colours(s));
  EXPECT_EQ(pane_text(pane, 13, 23, 54), U"Unable to find file SBFM.ADV. Run the Install program.") << dump(pane);
  EXPECT_EQ(pane_text(pane, 37, 22, 7), U" Error ");
  EXPECT_EQ(pane_cell(pane, 38, 22).fg, kRed);
  EXPECT_EQ(pane_cell(pane, 13, 23).fg, kLightRed);
  EXPECT_EQ(pane_cell(pane, 11, 23).fg, kLightMagenta);
  EXPECT_EQ(pane_text(pane, 14, 25, 52), U"Press Enter to continue or press Esc to cancel Setup");

  s.send_keys({"Enter"});
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(dir.read("SOUNDRV.COM"), blaster);
  EXPECT_FALSE(std::filesystem::exists(dir / "MIDPAK.ADV"));
  EXPECT_EQ(dir.read("miralune.cfg"), "40099");
}

}  // namespace
