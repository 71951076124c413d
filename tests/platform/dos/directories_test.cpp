/*
 * Runs the DOS directory and file calls on a host directory mapped as drive C. Each test lays out
 * files through the host file system, calls with DOS names, and compares the error code and often
 * what is left on the host. The current drive and directory are shared by the calls, so what a
 * relative name means depends on an earlier change_directory.
 */
#include <sys/stat.h>

#include <filesystem>

#include "drive_fixture.h"
#include "platform/dos/directories.h"

namespace fs = std::filesystem;

namespace {

using DosDirectories = DosDrive;
using dos::Error;

TEST_F(DosDirectories, MakeDirectory) {
  c.write("TAKEN.TXT", "");
  ASSERT_EQ(dos::make_directory("games"), Error::none);
  EXPECT_TRUE(fs::is_directory(c / "GAMES")) << "created in capitals";
  EXPECT_EQ(dos::make_directory("GAMES"), Error::access_denied);
  EXPECT_EQ(dos::make_directory("taken.txt"), Error::access_denied) << "a file holds the name";
  EXPECT_EQ(dos::make_directory("\\"), Error::access_denied);
  // Only the last level is created here; a missing parent is an error, unlike with make_path.
  EXPECT_EQ(dos::make_directory("NOPE\\SUB"), Error::path_not_found);
  EXPECT_EQ(dos::make_directory("Q:\\SUB"), Error::invalid_drive);
}

// make_path's rows for MD and DECODE are in tests/install/ops; here what the
// layer adds: both separators, and the error of the level that failed.
TEST_F(DosDirectories, MakePathTakesBothSeparators) {
  c.write("FILE", "x");
  EXPECT_EQ(dos::make_path("C:/GFX/TILES\\HIRES"), Error::none);
  EXPECT_TRUE(fs::is_directory(c / "GFX/TILES/HIRES"));
  // A file stands where a directory is needed, so the path fails rather than the access.
  EXPECT_EQ(dos::make_path("FILE/SUB"), Error::path_not_found);
  EXPECT_EQ(dos::make_path("Q:\\GAMES"), Error::invalid_drive);
  // Two dots make no valid DOS name. The walk must stop there and not go on to create X in the
  // root.
  EXPECT_EQ(dos::make_path("A.B.C\\X"), Error::path_not_found);
  EXPECT_FALSE(fs::exists(c / "X"));
}

TEST_F(DosDirectories, ChangeAndRemoveDirectory) {
  fs::create_directories(c / "A/B");
  c.write("A/F.TXT", "");
  EXPECT_EQ(dos::change_directory("A\\F.TXT"), Error::path_not_found);
  EXPECT_EQ(dos::change_directory("MISSING"), Error::path_not_found);
  ASSERT_EQ(dos::change_directory("A\\B"), Error::none);
  EXPECT_EQ(*dos::current_directory(), "\\A\\B");
  // A\B is empty, so being current is the only reason for the refusal.
  EXPECT_EQ(dos::remove_directory("."), Error::access_denied) << "the current directory";
  // Back to the root, so that A\B can be removed further down.
  ASSERT_EQ(dos::change_directory("\\"), Error::none);
  EXPECT_EQ(dos::remove_directory("A"), Error::access_denied) << "not empty";
  EXPECT_EQ(dos::remove_directory("A\\F.TXT"), Error::path_not_found);
  EXPECT_EQ(dos::remove_directory("A\\B"), Error::none);
  EXPECT_FALSE(fs::exists(c / "A/B"));
}

TEST_F(DosDirectories, RenameMovesWithinTheDrive) {
  TempDir d;
  // Replaces the fixture's table with two drives, needed for the rename across drives below; C
  // stays current.
  dos::configure_drives({{'C', c.str()}, {'D', d.str()}}, 'C');
  fs::create_directories(c / "SUB");
  c.write("A.TXT", "a");
  c.write("RO.TXT", "ro");
  c.write("SUB/TAKEN.TXT", "t");
  // Taking away the owner's write bit is what makes a file read-only to the DOS layer.
  fs::permissions(c / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);

  ASSERT_EQ(dos::rename_file("a.txt", "sub\\b.txt"), Error::none);
  EXPECT_EQ(c.read("SUB/B.TXT"), "a");
  EXPECT_FALSE(fs::exists(c / "A.TXT"));
  EXPECT_EQ(dos::rename_file("RO.TXT", "RW.TXT"), Error::none) << "DOS renames read-only files";
  // A rename does not overwrite: the existing target keeps its contents.
  EXPECT_EQ(dos::rename_file("RW.TXT", "SUB\\TAKEN.TXT"), Error::access_denied);
  EXPECT_EQ(c.read("SUB/TAKEN.TXT"), "t");
  EXPECT_EQ(dos::rename_file("RW.TXT", "D:\\RW.TXT"), Error::not_same_device);
  EXPECT_EQ(dos::rename_file("GONE.TXT", "X.TXT"), Error::file_not_found);
  EXPECT_EQ(dos::rename_file("RW.TXT", "NODIR\\X.TXT"), Error::path_not_found);
}

TEST_F(DosDirectories, DeleteFile) {
  c.write("A.TXT", "");
  c.write("RO.TXT", "");
  fs::create_directory(c / "DIR");
  fs::permissions(c / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(dos::delete_file("RO.TXT"), Error::access_denied);
  EXPECT_EQ(dos::delete_file("DIR"), Error::access_denied);
  EXPECT_EQ(dos::delete_file("NONE.TXT"), Error::file_not_found);
  EXPECT_EQ(dos::delete_file("a.txt"), Error::none);
  EXPECT_FALSE(fs::exists(c / "A.TXT"));
  EXPECT_TRUE(fs::exists(c / "RO.TXT"));
}

TEST_F(DosDirectories, FreeSpace) {
  uint64_t current = 0, by_letter = 0;
  // Drive 0 means the current one, and letters count from A as 1, so 3 is C and 17 is the unmapped
  // Q.
  ASSERT_EQ(dos::free_space(0, current), Error::none);
  ASSERT_EQ(dos::free_space(3, by_letter), Error::none);
  uint64_t host = fs::space(c.path()).available;
  // Others write to the same disk meanwhile; the counts agree to within a little.
  uint64_t slack = 256ull << 20;
  EXPECT_GT(current, 0u);
  // The values are unsigned, so the smaller is taken from the larger to avoid wrapping round.
  EXPECT_LT(current > host ? current - host : host - current, slack);
  EXPECT_LT(current > by_letter ? current - by_letter : by_letter - current, slack);
  EXPECT_EQ(dos::free_space(17, current), Error::invalid_drive);
}

}  // namespace
