/*
 * Checks the drive table: how unmapped drives are refused, and how init_drives builds the table
 * from the DOS_DRIVE_ variables, the host's current directory and the program's path. The startup
 * tests therefore set variables and directory first, call init_drives, then ask for roots, program
 * path and current drive.
 */
#include "platform/dos/drives.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "platform/dos/resolve.h"

namespace fs = std::filesystem;

namespace {

using DosDrives = DosDrive;

TEST_F(DosDrives, UnmappedDrive) {
  dos::Resolved r;
  EXPECT_EQ(dos::resolve("Q:\\X.TXT", r, true), dos::Error::invalid_drive);
  EXPECT_EQ(dos::select_drive(17), dos::Error::invalid_drive);
  EXPECT_EQ(dos::select_drive(0), dos::Error::invalid_drive);
  EXPECT_EQ(dos::current_directory(17), std::nullopt);
  EXPECT_EQ(dos::current_drive(), 3);
}

// The drive table built from the environment and argv[0].
class DosStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment outlives each test, so variables set by an earlier one must go first.
    for (char l = 'A'; l <= 'Z'; ++l) unsetenv((std::string("DOS_DRIVE_") + l).c_str());
    saved_ = fs::current_path();
    fs::create_directories(t / "kit");
    fs::create_directories(t / "work/sub");
    fs::create_symlink("/bin/true", t / "kit/install");  // a link to a binary elsewhere
  }
  void TearDown() override { fs::current_path(saved_); }
  TempDir t;
  fs::path saved_;
};

TEST_F(DosStartup, DefaultsPlaceTheProgramOnA) {
  fs::current_path(t / "work");
  dos::init_drives((t / "kit/install").c_str());
  EXPECT_EQ(dos::program_path(), "A:\\INSTALL");
  EXPECT_EQ(dos::drive_root('A'), (t / "kit").string());
  EXPECT_EQ(dos::drive_root('C'), (t / "work").string());
  EXPECT_EQ(dos::drive_root('B'), std::nullopt);
  EXPECT_EQ(dos::current_drive(), 3);
  EXPECT_EQ(*dos::current_directory(), "\\");
}

TEST_F(DosStartup, MappedDrivesFromTheEnvironment) {
  setenv("DOS_DRIVE_A", (t / "other").c_str(), 1);
  setenv("DOS_DRIVE_D", t.str().c_str(), 1);
  setenv("DOS_DRIVE_C", "/", 1);
  fs::current_path(t / "work/sub");
  dos::init_drives("../../kit/install");
  // Both C at / and D at the temporary directory hold the program; the longer root wins. The link
  // is not followed to /bin/true.
  EXPECT_EQ(dos::program_path(), "D:\\KIT\\INSTALL");
  EXPECT_EQ(dos::current_drive(), 4) << "the longest match holding the host directory";
  EXPECT_EQ(*dos::current_directory(), "\\WORK\\SUB");
  EXPECT_EQ(*dos::current_directory(3), "\\");
}

TEST_F(DosStartup, ProgramOutsideEveryDriveTakesTheFirstFreeLetter) {
  setenv("DOS_DRIVE_A", (t / "work").c_str(), 1);
  fs::current_path(t / "work");
  dos::init_drives((t / "kit/install").c_str());
  // A is taken by the work directory, which does not hold the program, so the kit directory
  // becomes B while A stays current.
  EXPECT_EQ(dos::program_path(), "B:\\INSTALL");
  EXPECT_EQ(dos::current_drive(), 1);
}

}  // namespace
