// make_path, MD, CD and RENAME.
#include <filesystem>

#include "install/script/codes.h"
#include "ops_fixture.h"
#include "platform/dos/directories.h"

namespace fs = std::filesystem;

namespace {


// Exercises make_path and the MD, CD and RENAME handlers on a temporary host directory mapped as
// C:. The code passed to run selects the install, destination or source form of MD and CD, and the
// outcome is read from error_flag, the directory strings in installer, the current drive and
// directory, and the host tree. MD INSTALL derives dest_root and dest_dir from install_dir; the
// destination forms of MD and CD then join their argument to dest_root. Many checks pin down what
// a command must leave alone, so tests preload recognisable old values first.
class OpsDirectories : public OpsTest {
 protected:
  void install_dir(const char* path) { copy_field(installer.install_dir, kPathSize, path); }
};

TEST_F(OpsDirectories, MakePath) {
  c.write("FILE", "x");
  struct Row {
    // The value make_path returns. True does not promise a directory: C:\FILE yields true although
    // FILE is a regular file.
    const char* path;
    bool made;
    const char* exists;  // host directory below C: that must exist afterwards, or ""
  };
  // C: plus seven levels of nine characters makes 65. The first six levels end at 56 and are
  // created; the seventh passes 63 and fails. The string must outlive rows, which keeps a pointer
  // into it.
  const std::string long_path = "C:\\" + std::string(8, 'L') + "\\" + std::string(8, 'M') + "\\" +
                                std::string(8, 'N') + "\\" + std::string(8, 'O') + "\\" + std::string(8, 'P') + "\\" +
                                std::string(8, 'Q') + "\\" + std::string(8, 'R');  // 65 characters
  // The rows share one disk and run in order: the second repeats the first to meet levels that
  // already exist.
  const Row rows[] = {
      {"C:\\DEMO\\SUB\\DEEP", true, "DEMO/SUB/DEEP"},
      {"C:\\DEMO\\SUB\\DEEP", true, "DEMO/SUB/DEEP"},  // every level exists: no error
      {"C:\\TRAIL\\", true, "TRAIL"},
      {"C:\\\\TWO\\\\SEPS", true, "TWO/SEPS"},
      {"\\REL\\X", true, "REL/X"},  // without a drive the leading backslash goes
      {"lower\\case", true, "LOWER/CASE"},
      {"C:\\FILE", true, ""},        // a name taken by a file: access denied at the last level
      {"C:\\FILE\\SUB", false, ""},  // a level taken by a file
      {"Q:\\GAMES", false, ""},      // no such drive
      {"", true, ""},
      {long_path.c_str(), false, "LLLLLLLL/MMMMMMMM/NNNNNNNN/OOOOOOOO/PPPPPPPP/QQQQQQQQ"},  // levels made stay
  };
  for (const Row& row : rows) {
    EXPECT_EQ(make_path(row.path), row.made) << row.path;
    if (*row.exists) {
      EXPECT_TRUE(fs::is_directory(c / row.exists)) << row.path;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(c / "FILE"));
  EXPECT_FALSE(fs::exists(c / "LLLLLLLL/MMMMMMMM/NNNNNNNN/OOOOOOOO/PPPPPPPP/QQQQQQQQ/RRRRRRRR"));
}

// MakePath runs with the root as current directory, where relative and absolute readings of \REL\X
// agree. From C:\SUB they differ, and the path must land below SUB in spite of its leading
// backslash.
TEST_F(OpsDirectories, MakePathRelativeToCurrentDirectory) {
  fs::create_directory(c / "SUB");
  ASSERT_EQ(dos::change_directory("C:\\SUB"), dos::Error::none);
  EXPECT_TRUE(make_path("\\NEW\\LEVEL"));
  EXPECT_TRUE(fs::is_directory(c / "SUB/NEW/LEVEL"));
}

TEST_F(OpsDirectories, MdInstallTwiceThenMdDestAndCdDest) {
  install_dir("C:\\DEMO\\");
  installer.error_flag = 1;
  // The second pass finds DEMO already there, which must count as success and give the same
  // strings.
  for (int pass = 0; pass < 2; ++pass) {
    run(handle_md, {}, CODE_MD_INSTALL);
    EXPECT_EQ(installer.error_flag, 0) << pass;
    EXPECT_TRUE(fs::is_directory(c / "DEMO"));
    EXPECT_STREQ(installer.dest_root, "C:\\DEMO\\");
    EXPECT_STREQ(installer.dest_dir, "C:\\DEMO\\");
    // Drives are numbered from A: as 1, so C: is 3.
    EXPECT_EQ(installer.dest_drive, 3);
  }
  run(handle_md, {"DRIVERS"}, CODE_MD_DEST);
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_TRUE(fs::is_directory(c / "DEMO/DRIVERS"));
  EXPECT_STREQ(installer.dest_dir, "C:\\DEMO\\DRIVERS");  // as joined, no backslash added

  // Makes A: current, so that the check for drive 1 below can tell an untouched drive from a
  // switch to C:. Both letters share one host directory, which keeps the DEMO tree in place.
  dos::configure_drives({{'A', c.str()}, {'C', c.str()}}, 'A');
  run(handle_cd, {"DRIVERS"}, CODE_CD_DEST);
  EXPECT_EQ(installer.error_flag, 0);
  // The argument is joined to dest_root and not to the dest_dir that MD DEST left; otherwise
  // DRIVERS would appear twice. CD also adds the closing backslash that MD leaves off.
  EXPECT_STREQ(installer.dest_dir, "C:\\DEMO\\DRIVERS\\");
  EXPECT_EQ(dos::current_directory(3), "\\DEMO\\DRIVERS");
  EXPECT_EQ(dos::current_drive(), 1);  // CD DEST leaves the current drive alone
  EXPECT_STREQ(installer.dest_root, "C:\\DEMO\\");
}

TEST_F(OpsDirectories, MdFailuresSetErrorAndKeepTheState) {
  c.write("TAKEN", "a file");
  c.write("GAMES/TAKEN", "a file");
  struct Row {
    const char* install;
    uint16_t code;
    const char* arg;
  };
  const std::string long_arg(60, 'X');
  const Row rows[] = {
      {"Q:\\GAMES\\", CODE_MD_INSTALL, ""},       // a drive that is not mapped
      {"C:\\TAKEN\\SUB\\", CODE_MD_INSTALL, ""},  // a level taken by a file
      {"C:\\GAMES\\", CODE_MD_DEST, "TAKEN\\DEEPER"},  // C:\GAMES\TAKEN is a file
      {"C:\\GAMES\\", CODE_MD_DEST, long_arg.c_str()},  // joined, over 63 characters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.install) + " " + row.arg);
    reset_installer_state();
    copy_field(installer.dest_root, kPathSize, "C:\\GAMES\\");
    copy_field(installer.dest_dir, kPathSize, "C:\\GAMES\\OLD");
    // An arbitrary marker: C: would give 3, so a 7 afterwards shows that the field was not
    // written.
    installer.dest_drive = 7;
    install_dir(row.install);
    run(handle_md, {row.arg}, row.code);
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_STREQ(installer.dest_root, "C:\\GAMES\\");
    EXPECT_EQ(installer.dest_drive, 7);
    // The row TAKEN\DEEPER is left out: its joined path fits and the failure comes from the disk,
    // so nothing is required of dest_dir there. Comparing pointers is enough to recognise the long
    // argument, since the row stores this very pointer.
    if (row.code == CODE_MD_INSTALL || row.arg == long_arg.c_str()) {
      EXPECT_STREQ(installer.dest_dir, "C:\\GAMES\\OLD");
    }
  }
}

// MD SOURCE makes no directory and stores no path, even when given a full path on a writable
// drive.
TEST_F(OpsDirectories, MdSourceOnlyClearsTheFlag) {
  installer.error_flag = 1;
  run(handle_md, {"C:\\ANYTHING"}, CODE_MD_SOURCE);
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_TRUE(fs::is_empty(c.path()));
  EXPECT_STREQ(installer.dest_dir, "");
  EXPECT_STREQ(installer.source_dir, "");
}

TEST_F(OpsDirectories, CdSourceSelectsTheDriveOfTheSource) {
  TempDir a;
  fs::create_directories(a / "DISK1");
  // Starting on C: makes the switch to A:, drive 1, visible.
  dos::configure_drives({{'A', a.str()}, {'C', c.str()}}, 'C');
  copy_field(installer.source_root, kPathSize, "A:");
  run(handle_cd, {"\\DISK1\\"}, CODE_CD_SOURCE);  // one trailing backslash is dropped before the change
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_STREQ(installer.source_dir, "A:\\DISK1\\");
  EXPECT_EQ(dos::current_drive(), 1);
  EXPECT_EQ(dos::current_directory(1), "\\DISK1");
  EXPECT_STREQ(installer.source_root, "A:");
}

TEST_F(OpsDirectories, CdFailures) {
  struct Row {
    uint16_t code;
    const char* root;  // source_root, dest_root or install_dir
    const char* arg;
    // A joined path that fits is stored even though the change of directory then fails; one that
    // is too long leaves the old string.
    const char* after;  // the directory string afterwards
  };
  const std::string long_arg(62, 'X');
  const Row rows[] = {
      {CODE_CD_SOURCE, "C:", "\\NOWHERE", "C:\\NOWHERE\\"},  // changed all the same, with its backslash
      {CODE_CD_DEST, "C:\\GAMES\\", "NOWHERE", "C:\\GAMES\\NOWHERE\\"},
      {CODE_CD_INSTALL, "C:\\NOWHERE\\", "", "C:\\NOWHERE\\"},
      {CODE_CD_SOURCE, "Q:", "\\", "Q:\\"},             // a drive that is not mapped
      {CODE_CD_SOURCE, "C:", long_arg.c_str(), "C:\\OLD\\"},  // over 63 characters: left as it was
      {CODE_CD_DEST, "C:\\GAMES\\", long_arg.c_str(), "C:\\OLD\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " " + row.root + row.arg);
    reset_installer_state();
    char* field = row.code == CODE_CD_SOURCE ? installer.source_dir : row.code == CODE_CD_DEST ? installer.dest_dir : installer.install_dir;
    copy_field(field, kPathSize, "C:\\OLD\\");
    // For CD INSTALL this is the same buffer as field, so the root replaces C:\OLD\. That row
    // therefore cannot show an old value being kept, only that the path survives the failure.
    copy_field(row.code == CODE_CD_SOURCE ? installer.source_root : row.code == CODE_CD_DEST ? installer.dest_root : installer.install_dir,
               kPathSize, row.root);
    run(handle_cd, {row.arg}, row.code);
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_STREQ(field, row.after);
    // A failed change must move neither the drive nor its directory, whether or not the string was
    // updated.
    EXPECT_EQ(dos::current_drive(), 3);
    EXPECT_EQ(dos::current_directory(3), "\\");
  }
}

// Unlike CD DEST, this form also switches the current drive, here from A: to C:.
TEST_F(OpsDirectories, CdInstallMakesTheInstallDirectoryCurrent) {
  TempDir a;
  dos::configure_drives({{'A', a.str()}, {'C', c.str()}}, 'A');
  fs::create_directories(c / "DEMO");
  install_dir("C:\\DEMO\\");
  installer.error_flag = 1;
  run(handle_cd, {}, CODE_CD_INSTALL);
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_STREQ(installer.install_dir, "C:\\DEMO\\");
  EXPECT_EQ(dos::current_drive(), 3);
  EXPECT_EQ(dos::current_directory(3), "\\DEMO");
}

TEST_F(OpsDirectories, Rename) {
  fs::create_directories(c / "GAMES/SUB");
  c.write("GAMES/OLD.CFG", "config");
  copy_field(installer.dest_dir, kPathSize, "C:\\GAMES\\");
  struct Row {
    const char* from;
    const char* to;
    const char* present;  // afterwards, below C:\GAMES
  };
  // The rows form a chain on one file: OLD.CFG becomes NEW.CFG, which then moves into SUB, so
  // their order matters. The lower-case old.cfg must find OLD.CFG.
  const Row rows[] = {
      {"MISSING.CFG", "NEW.CFG", "OLD.CFG"},  // nothing changes
      {"old.cfg", "NEW.CFG", "NEW.CFG"},
      {"NEW.CFG", "SUB\\MOVED.CFG", "SUB/MOVED.CFG"},  // a new name in another directory moves it
  };
  // Running the chain with the flag at 0 and at 1 shows that RENAME neither sets it for a missing
  // file nor clears it on success.
  for (uint16_t flag : {0, 1}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
      installer.error_flag = flag;
      run(handle_rename, {row.from, row.to});
      EXPECT_EQ(installer.error_flag, flag);  // never touched
      EXPECT_EQ(c.read(std::string("GAMES/") + row.present), "config");
    }
    // Puts the file back under its first name so that the second pass starts from the same state.
    fs::rename(c / "GAMES/SUB/MOVED.CFG", c / "GAMES/OLD.CFG");
  }
  // The old name must be gone, which tells a move from a copy.
  EXPECT_FALSE(fs::exists(c / "GAMES/NEW.CFG"));
}

}  // namespace
