#include "platform/dos/find.h"

#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "platform/dos/directories.h"
#include "platform/dos/file.h"

namespace fs = std::filesystem;

namespace {

using DosFind = DosDrive;
using dos::Error;

// Every name that `pattern` finds, in the order found, as "NAME NAME ...".
std::string found(const std::string& pattern, uint8_t mask = 0) {
  dos::FindData data;
  Error e = dos::find_first(pattern, mask, data);
  if (e != Error::none) return "error " + std::to_string(static_cast<int>(e));
  std::string out;
  do out += (out.empty() ? "" : " ") + data.name;
  while (dos::find_next(data) == Error::none);
  return out;
}

TEST_F(DosFind, NameOrderAndAttributeMask) {
  c.write("b.txt", "bb");
  c.write("A.TXT", "a");
  c.write("a.txt", "same DOS name");
  c.write("c.dat", "");
  c.write("D.TXT", "dddd");
  c.write("verylongname.txt", "");
  c.write(".hidden", "");
  c.write("SUB/INNER.TXT", "");
  fs::permissions(c / "D.TXT", fs::perms::owner_write, fs::perm_options::remove);

  EXPECT_EQ(found("*.*"), "A.TXT B.TXT C.DAT D.TXT") << "read-only included, no directories";
  EXPECT_EQ(found("*.*", dos::attr_directory), "A.TXT B.TXT C.DAT D.TXT SUB");
  EXPECT_EQ(found("*.TXT"), "A.TXT B.TXT D.TXT");
  EXPECT_EQ(found("?.*"), "A.TXT B.TXT C.DAT D.TXT");
  EXPECT_EQ(found("C:\\SUB\\*.*"), "INNER.TXT");
  EXPECT_EQ(found("sub/inner.txt"), "INNER.TXT");
  EXPECT_EQ(found("*.EXE"), "error 18");
  EXPECT_EQ(found("NOPE\\*.*"), "error 3");
  EXPECT_EQ(found("A.TXT\\*.*"), "error 3");
  EXPECT_EQ(found("Q:\\*.*"), "error 15");

  dos::FindData data;
  ASSERT_EQ(dos::find_first("D.TXT", 0, data), Error::none);
  EXPECT_EQ(data.size(), 4u);
  EXPECT_EQ(data.attributes() & dos::attr_read_only, dos::attr_read_only);
  EXPECT_EQ(dos::find_next(data), Error::no_more_files);
  EXPECT_EQ(dos::find_next(data), Error::no_more_files);
  ASSERT_EQ(dos::find_first("SUB", dos::attr_directory, data), Error::none);
  EXPECT_EQ(data.attributes() & dos::attr_directory, dos::attr_directory);
}

// The kind of an entry comes from the listing where it can; a link is looked
// at: one inside the drive shows as what it points to, with its size and
// attributes, one out of the drive not at all.
TEST_F(DosFind, LinksShowAsWhatTheyPointTo) {
  TempDir outside;
  outside.write("far.txt", "far");
  c.write("FILE.TXT", "12345");
  c.write("SUB/IN.TXT", "");
  c.write("ZED.TXT", "z");
  fs::permissions(c / "FILE.TXT", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_symlink(c / "FILE.TXT", c / "LINK.TXT");
  fs::create_directory_symlink(c / "SUB", c / "LSUB");
  fs::create_symlink(outside / "far.txt", c / "FAR.TXT");
  fs::create_directory_symlink(outside.path(), c / "FARDIR");
  c.write("fardir", "near");  // after the link out in name order, so it stands for the name

  EXPECT_EQ(found("*.*"), "FARDIR FILE.TXT LINK.TXT ZED.TXT");
  EXPECT_EQ(found("*.*", dos::attr_directory), "FARDIR FILE.TXT LINK.TXT LSUB SUB ZED.TXT");
  EXPECT_EQ(found("LSUB\\*.*"), "IN.TXT");

  dos::FindData data;
  ASSERT_EQ(dos::find_first("LINK.TXT", 0, data), Error::none);
  EXPECT_EQ(data.size(), 5u);
  EXPECT_EQ(data.attributes(), dos::attr_archive | dos::attr_read_only);
  ASSERT_EQ(dos::find_first("FARDIR", 0, data), Error::none);
  EXPECT_EQ(data.size(), 4u);
  ASSERT_EQ(dos::find_first("LSUB", dos::attr_directory, data), Error::none);
  EXPECT_EQ(data.size(), 0u);
  EXPECT_EQ(data.attributes(), dos::attr_directory);
  // Asked again after the next match was found, they are that match's.
  ASSERT_EQ(dos::find_first("*.TXT", 0, data), Error::none);
  EXPECT_EQ(data.size(), 5u);
  ASSERT_EQ(dos::find_next(data), Error::none);
  ASSERT_EQ(dos::find_next(data), Error::none);
  EXPECT_EQ(data.name, "ZED.TXT");
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(data.attributes(), dos::attr_archive);
}

TEST_F(DosFind, RelativeToTheCurrentDirectory) {
  c.write("SUB/X.COM", "");
  c.write("TOP.COM", "");
  ASSERT_EQ(dos::change_directory("SUB"), Error::none);
  EXPECT_EQ(found("*.COM"), "X.COM");
  EXPECT_EQ(found("C:*.COM"), "X.COM");
  EXPECT_EQ(found("..\\*.COM"), "TOP.COM");
}

}  // namespace
