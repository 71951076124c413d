// The kit program itself: "-" for standard input and output, through the
// shell as a user types it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell.h"
#include "temp_dir.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

std::string kit_binary() {
  const char* bin = std::getenv("TEST_BIN_DIR");
  return std::string(bin ? bin : "build/bin") + "/kit";
}

class KitProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("src/README.TXT", "read me\r\n");
    dir.write("src/GFX/TILES.DAT", std::string(5000, 't') + "end");
    dir.write("script.s", "MAIN \"Demo\"\r\nEND \"Done\"\r\n");
    fs::create_directories(dir / "tmp");
  }

  // Runs `command` in the test's directory with a private TMPDIR; the exit status.
  int sh(const std::string& command) {
    return run_shell("cd " + shell_quote(dir.str()) + " && TMPDIR=" + shell_quote((dir / "tmp").string()) + " " +
                     command);
  }
  std::string kit() const { return shell_quote(kit_binary()); }

  TempDir dir;
};

TEST_F(KitProgram, DashIsStandardInputOrOutput) {
  ASSERT_EQ(sh(kit() + " compress script.s script.z"), 0);
  ASSERT_EQ(sh(kit() + " pack game.arc src"), 0);
  ASSERT_EQ(sh(kit() + " list game.arc > list.txt"), 0);
  const struct {
    const char* command;  // after the tool's name
    const char* output;   // the file it made
    const char* same_as;  // the file made without streams
  } rows[] = {
      {"compress - - < script.s > out", "out", "script.z"},
      {"compress - out < script.s", "out", "script.z"},
      {"compress script.s - > out", "out", "script.z"},
      {"expand - - < script.z > out", "out", "script.s"},
      {"expand script.z - > out", "out", "script.s"},
      {"pack - src > out", "out", "game.arc"},
      {"list - < game.arc > out", "out", "list.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    fs::remove(dir / "out");
    EXPECT_EQ(sh(kit() + " " + row.command + " 2> err"), 0);
    EXPECT_EQ(dir.read(row.output), dir.read(row.same_as));
    EXPECT_EQ(dir.read("err"), "");
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "a temporary file was left";
  }
  ASSERT_EQ(sh(kit() + " unpack - unpacked < game.arc"), 0);
  EXPECT_EQ(dir.read("unpacked/README.TXT"), "read me\r\n");
  EXPECT_EQ(dir.read("unpacked/GFX/TILES.DAT"), std::string(5000, 't') + "end");
}

// A failure names the stream, not the temporary file behind it, and puts
// nothing on standard output.
TEST_F(KitProgram, AFailureNamesTheStream) {
  dir.write("cut.z", std::string("LZSS\x09\0\0\0\x00\xE0" "ab", 12));
  EXPECT_EQ(sh(kit() + " expand - - < cut.z > out 2> err"), 1);
  EXPECT_EQ(dir.read("err"), "kit: standard input: damaged stream\n");
  EXPECT_EQ(dir.read("out"), "");
  EXPECT_EQ(sh(kit() + " list - < cut.z > out 2> err"), 1);
  EXPECT_EQ(dir.read("err").rfind("kit: standard input: ", 0), 0u) << dir.read("err");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  // An option that no command takes is a usage error, also after the command.
  EXPECT_EQ(sh(kit() + " list --all game.arc > out 2> err"), 2);
  EXPECT_EQ(dir.read("err").rfind("kit: unknown option '--all'\nusage: kit", 0), 0u) << dir.read("err");
}

// Compressed data is not written to a terminal; expanded text is.
TEST_F(KitProgram, BinaryDataIsNotWrittenToATerminal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s(kit() + " compress script.s -; " + kit() + " expand script.s -", {.cwd = dir.str(), .env = {}});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("END \"Done\"")) << s.capture();
  EXPECT_NE(s.capture().find("kit: compress: not writing binary data to a terminal\nMAIN \"Demo\""), std::string::npos)
      << s.capture();
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
