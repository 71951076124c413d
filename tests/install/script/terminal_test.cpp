// The installer binary in a real terminal: it takes the screen for its
// window, answers a key, gives the terminal back and then prints the
// script's closing text there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"
#include "tmux_session.h"

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

TEST(EngineTerminal, ClosingTextAfterTheScreenIsGivenBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = std::filesystem::path(env("TEST_BIN_DIR")) / "install";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;

  // A kit directory as shipped: the program (a link, so that the kit is its
  // source root) beside its script; drive C: a target.
  TempDir dir;
  const auto kit = dir / "kit";
  std::filesystem::create_directories(kit);
  std::filesystem::create_directories(dir / "c");
  std::filesystem::create_symlink(program, kit / "INSTALL");
  dir.write("kit/GO.S",
            "MAIN \"Terminal Test\"\r\n"
            "PROMPT MESSAGE \"Ready to finish.\" \"Press Enter.\"\r\n"
            "IF OK { END \"Installed from the kit.\\nHave fun\" }\r\n"
            "END \"Cancelled\"\r\n");

  TmuxSession s("./INSTALL GO.S", {.cwd = kit.string(),
                                   .env = {{"DOS_DRIVE_A", kit.string()},
                                           {"DOS_DRIVE_C", (dir / "c").string()},
                                           {"LSAN_OPTIONS", env("LSAN_OPTIONS")}}});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for_all({"Terminal Test", "Ready to finish."}, 15000)) << s.capture();
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for("Have fun", 15000)) << s.capture();
  const std::string screen = s.capture();
  EXPECT_NE(screen.find("Installed from the kit.\nHave fun\n"), std::string::npos) << screen;
  // The window is gone: the terminal shows its own screen again.
  EXPECT_EQ(screen.find("Terminal Test"), std::string::npos) << screen;
  EXPECT_EQ(s.format("#{alternate_on}"), "0");
  EXPECT_EQ(s.wait_exit(15000), 0) << s.capture();
}

// A terminal that cannot show the screen is refused before anything runs:
// one line on standard error, nothing drawn, the script not started, and
// nothing leaked (no suppressions: curses is never started).
TEST(EngineTerminal, ATerminalThatCannotShowTheScreenIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = std::filesystem::path(env("TEST_BIN_DIR")) / "install";
  TempDir dir;
  std::filesystem::create_symlink(program, dir / "INSTALL");
  dir.write("INSTALL.S", "END \"ran\"");
  const struct {
    const char* term;  // as the shell sets it
    const char* err;
  } rows[] = {
      {"TERM=dumb", "install: the terminal 'dumb' (TERM) cannot place the cursor, so it cannot show the screen\n"},
      {"TERM=no-such-terminal", "install: unknown terminal type 'no-such-terminal' (TERM)\n"},
      {"TERM=", "install: TERM is not set, so the terminal cannot be told how to draw the screen\n"},
      {"env -u TERM", "install: TERM is not set, so the terminal cannot be told how to draw the screen\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.term);
    TmuxSession s(std::string(row.term) + " ./INSTALL > out 2> err",
                  {.cwd = dir.str(), .env = {{"DOS_DRIVE_A", dir.str()}, {"LSAN_OPTIONS", ""}}});
    ASSERT_TRUE(s.started());
    EXPECT_EQ(s.wait_exit(15000), 0);
    EXPECT_EQ(dir.read("err"), row.err);
    EXPECT_EQ(dir.read("out"), "");
    EXPECT_EQ(s.capture().find_first_not_of("\n "), std::string::npos) << s.capture();
    EXPECT_EQ(s.format("#{alternate_on}"), "0");
  }
}

}  // namespace
