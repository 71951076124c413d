// SPAWN.
#include <filesystem>

#include "ops_fixture.h"

namespace fs = std::filesystem;

namespace {

class OpsSpawn : public OpsTest {
 protected:
  // A copy of the probe under a DOS program name, below C:.
  void program(const std::string& name) {
    fs::copy_file(OPS_SPAWN_PROBE, c / name);
    fs::permissions(c / name, fs::perms::owner_all);
  }
};

TEST_F(OpsSpawn, RunsTheFirstExtensionThatExistsWithItsOwnName) {
  struct Row {
    std::vector<std::string> files;
    const char* name;
    const char* ran;  // RAN.TXT afterwards, empty when nothing ran
  };
  const Row rows[] = {
      {{"PROG.COM", "PROG.EXE"}, "PROG", "PROG.COM [PROG]\n"},
      {{"PROG.EXE"}, "prog", "PROG.EXE [prog]\n"},
      {{"PROG.COM", "PROG.EXE"}, "PROG.EXE", "PROG.EXE [PROG.EXE]\n"},
      {{"SUB/TOOL.EXE"}, "SUB\\TOOL", "TOOL.EXE [SUB\\TOOL]\n"},  // run in the current directory
      {{"PROG.EXE"}, "MISSING", ""},                            // passed over
      {{"PROG.TXT"}, "PROG", ""},                               // not a program extension
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(c / "SUB");
    for (const auto& entry : fs::directory_iterator(c.path())) fs::remove(entry.path());
    for (const auto& file : row.files) {
      fs::create_directories((c / file).parent_path());
      program(file);
    }
    for (uint16_t flag : {0, 1}) {
      installer.error_flag = flag;
      fs::remove(c / "RAN.TXT");
      run(handle_spawn, {row.name});
      EXPECT_EQ(installer.error_flag, flag);
      EXPECT_EQ(fs::exists(c / "RAN.TXT") ? c.read("RAN.TXT") : "", row.ran);
    }
  }
  expect_no_open_files();
}

}  // namespace
