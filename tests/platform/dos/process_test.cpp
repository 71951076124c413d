/*
 * Spawns small host scripts under DOS names on a temporary drive and checks which file is chosen,
 * where it runs, and which exit code or error comes back. Each script appends a line to the file
 * named by DOS_SPAWN_LOG, which the fixture exports before the test body, so the log shows what
 * ran and how. A missing log means that no script got as far as its echo.
 */
#include "platform/dos/process.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "platform/dos/directories.h"

namespace fs = std::filesystem;

namespace {

using dos::Error;

class DosSpawn : public DosDrive {
 protected:
  void SetUp() override {
    DosDrive::SetUp();
    fs::create_directory(c / "SUB");
    setenv("DOS_SPAWN_LOG", log_path().c_str(), 1);
    // A COMSPEC inherited from the environment would let batch files run; the batch test sets its
    // own.
    unsetenv("COMSPEC");
  }
  // The hooks set by a test capture its local variables by reference, so they must be replaced
  // before another test spawns.
  void TearDown() override { dos::set_spawn_hooks({}, {}); }

  // A host program under a DOS name: a shell script that logs a line.
  void program(const std::string& name, const std::string& line, const std::string& tail = "",
               bool executable = true) {
    c.write(name, "#!/bin/sh\necho \"" + line + "\" >> \"$DOS_SPAWN_LOG\"\n" + tail);
    if (executable) fs::permissions(c / name, fs::perms::owner_all);
  }
  std::string log_path() const { return (log_dir / "log").string(); }
  std::string log() const { return TempDir::read_file(log_path()); }

  TempDir log_dir;
};

TEST_F(DosSpawn, ComBeforeExeWithItsOwnNameOnly) {
  program("X.COM", "com $# $(pwd -P)", "exit 7\n");
  program("X.EXE", "exe $#");
  ASSERT_EQ(dos::change_directory("SUB"), Error::none);
  int calls = 0;
  dos::set_spawn_hooks([&] { calls += 1; }, [&] { calls += 10; });

  int code = -1;
  ASSERT_EQ(dos::spawn("..\\x", &code), Error::none);
  EXPECT_EQ(code, 7);
  // The first hook adds 1 and the second 10, so 11 means that each ran once; the second spawn
  // brings it to 22.
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(log(), "com 0 " + fs::canonical(c / "SUB").string() + "\n") << "no arguments, run in C:\\SUB";

  fs::remove(c / "X.COM");
  ASSERT_EQ(dos::spawn("C:\\X", &code), Error::none);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log().substr(log().rfind("exe")), "exe 0\n");

  EXPECT_EQ(dos::spawn("C:\\NONE", &code), Error::file_not_found);
  EXPECT_EQ(calls, 22) << "nothing found, nothing handed over";
}

TEST_F(DosSpawn, BatchRunsThroughComspec) {
  c.write("RUN.BAT", "echo never read by the host\n");
  EXPECT_EQ(dos::spawn("RUN"), Error::file_not_found) << "passed over without COMSPEC";

  TempDir shell_dir;
  std::string shell = (shell_dir / "shell").string();
  shell_dir.write("shell", "#!/bin/sh\necho \"shell $# $1 $2\" >> \"$DOS_SPAWN_LOG\"\n");
  fs::permissions(shell, fs::perms::owner_all);
  setenv("COMSPEC", shell.c_str(), 1);
  ASSERT_EQ(dos::spawn("run"), Error::none);
  // The name keeps the case it was typed in and gains the extension in capitals: run becomes
  // run.BAT.
  EXPECT_EQ(log(), "shell 2 /c run.BAT\n");
}

TEST_F(DosSpawn, FoundButNotRunnable) {
  program("PLAIN.COM", "never", "", false);
  c.write("JUNK.EXE", "not a program");
  fs::permissions(c / "JUNK.EXE", fs::perms::owner_all);
  struct Row {
    const char* name;
    Error error;
  };
  const Row rows[] = {{"PLAIN", Error::access_denied}, {"JUNK.EXE", Error::invalid_format}};
  for (const Row& r : rows) EXPECT_EQ(dos::spawn(r.name), r.error) << r.name;
  EXPECT_FALSE(fs::exists(log_path()));
}

}  // namespace
