/*
 * Maps DOS paths to host paths on temporary directories that stand for drives, and checks the
 * result against the host file system. Most checks go through one helper that turns the outcome
 * into a string, either the host path or an error number. Current directories, the selected drive
 * and the drive table are state of the DOS layer that outlasts a call, so the order of the calls
 * within a test matters. Changes are made both through that layer and directly on the host, to
 * show that lookups agree with what is on disk.
 */
#include "platform/dos/resolve.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "drive_fixture.h"
#include "platform/dos/directories.h"
#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/find.h"

namespace fs = std::filesystem;

namespace {

using DosResolve = DosDrive;

// Gives the host path on success and "error N" otherwise, N being the numeric value of the Error,
// so one string comparison covers both outcomes. With create set, a missing last name may still
// resolve, to the path a new file would get.
std::string host_of(const std::string& path, bool create = false) {
  dos::Resolved r;
  dos::Error e = dos::resolve(path, r, create);
  return e == dos::Error::none ? r.host : "error " + std::to_string(static_cast<int>(e));
}

TEST_F(DosResolve, RelativeToEachDrivesDirectory) {
  TempDir d;
  fs::create_directories(c / "GAMES/DEMO");
  fs::create_directories(d / "DATA");
  dos::configure_drives({{'C', c.str()}, {'D', d.str()}}, 'C');

  ASSERT_EQ(dos::change_directory("games"), dos::Error::none);
  ASSERT_EQ(dos::change_directory("D:\\DATA"), dos::Error::none);
  EXPECT_EQ(dos::current_drive(), 3) << "changing D's directory must not select D";
  // Drives count from 1 for A, so 3 is C and 4 is D. In current_directory, 0 stands for the
  // selected drive, which from here on is D.
  ASSERT_EQ(dos::select_drive(4), dos::Error::none);

  EXPECT_EQ(*dos::current_directory(3), "\\GAMES");
  EXPECT_EQ(*dos::current_directory(0), "\\DATA");
  EXPECT_EQ(host_of("C:DEMO"), (c / "GAMES/DEMO").string());
  EXPECT_EQ(host_of("C:.\\DEMO\\.."), (c / "GAMES").string());
  EXPECT_EQ(host_of("X.TXT", true), (d / "DATA/X.TXT").string());
  EXPECT_EQ(host_of("\\"), d.str());

  dos::Resolved r;
  // Forward slashes, small letters and a trailing separator are accepted; the DOS form comes back
  // with backslashes, in capitals and without the trailing one.
  ASSERT_EQ(dos::resolve("c:/games/demo/", r), dos::Error::none);
  EXPECT_EQ(r.dos, "C:\\GAMES\\DEMO");
  EXPECT_TRUE(r.exists && r.directory);
}

// A drive whose directory is gone, or is a link to nowhere, holds no path,
// not even its root; a root that is there resolves to the drive's directory.
TEST_F(DosResolve, ADriveWhoseDirectoryIsGoneHoldsNothing) {
  TempDir d;
  fs::create_directory_symlink(d / "NOWHERE", d / "LINK");
  // The link's target NOWHERE is not created, so both roots lead to nothing although the link
  // itself exists.
  for (const fs::path& root : {d / "MISSING", d / "LINK"}) {
    SCOPED_TRACE(root.string());
    dos::configure_drives({{'C', c.str()}, {'D', root.string()}}, 'C');
    EXPECT_EQ(host_of("D:\\"), "error " + std::to_string(static_cast<int>(dos::Error::path_not_found)));
    EXPECT_EQ(dos::make_directory("D:\\SUB"), dos::Error::path_not_found);
  }
  dos::configure_drives({{'C', c.str()}, {'D', d.str()}}, 'C');
  EXPECT_EQ(host_of("D:\\"), d.str());
}

TEST_F(DosResolve, DotDotStopsAtTheRoot) {
  // The current directory is the root here, so both ".." parts have nothing to remove and are
  // dropped instead of failing.
  EXPECT_EQ(host_of("..\\..\\X.TXT", true), (c / "X.TXT").string());
  EXPECT_EQ(host_of("C:\\..\\..", false), c.str());
}

TEST_F(DosResolve, CaseBlindExactSpellingFirst) {
  fs::create_directories(c / "Games/demo");
  c.write("Games/demo/ReadMe.Txt", "x");
  c.write("twice.txt", "lower");
  c.write("TWICE.TXT", "upper");

  EXPECT_EQ(host_of("GAMES\\DEMO\\README.TXT"), (c / "Games/demo/ReadMe.Txt").string());
  EXPECT_EQ(host_of("twice.txt"), (c / "twice.txt").string());
  EXPECT_EQ(host_of("TWICE.TXT"), (c / "TWICE.TXT").string());
  // Neither file is spelled exactly like this, so name order decides: capital W sorts before small
  // w, which puts TWICE.TXT first.
  EXPECT_EQ(host_of("Twice.Txt"), (c / "TWICE.TXT").string()) << "else the first in name order";
}

// Lookups keep what they learn of a directory; whatever changes it between
// calls, this layer or another program, the next lookup sees the change.
TEST_F(DosResolve, LookupsFollowChangesBetweenCalls) {
  fs::create_directories(c / "DIR");
  c.write("DIR/gone.txt", "");
  c.write("DIR/Pair.Txt", "");
  c.write("DIR/pair.txt", "");
  c.write("DIR/moved.txt", "");
  struct Row {
    const char* change;
    std::function<void()> act;
    const char* path;  // resolved for creating, before and after the change
    fs::path after;
  };
  // All rows work in the same directory, one after the other. In the delete row Pair.Txt sorts
  // before pair.txt, so PAIR.TXT first means the former; once that is deleted, the same path must
  // lead to the latter.
  const Row rows[] = {
      {"another program adds a spelling", [&] { c.write("DIR/added.txt", ""); }, "DIR\\ADDED.TXT",
       c / "DIR/added.txt"},
      {"another program removes one", [&] { fs::remove(c / "DIR/gone.txt"); }, "DIR\\GONE.TXT",
       c / "DIR/GONE.TXT"},
      {"this layer deletes the first of two spellings",
       [&] { ASSERT_EQ(dos::delete_file("DIR\\PAIR.TXT"), dos::Error::none); }, "DIR\\PAIR.TXT",
       c / "DIR/pair.txt"},
      {"this layer renames one away",
       [&] { ASSERT_EQ(dos::rename_file("DIR\\MOVED.TXT", "DIR\\ARRIVED.TXT"), dos::Error::none); },
       "DIR\\moved.txt", c / "DIR/MOVED.TXT"},
      {"this layer makes a file, then another program adds a spelling",
       [&] {
         ASSERT_NE(dos::Stream::open("DIR\\MADE.TXT", "wb"), nullptr);
         // Separates the two changes in time, so that the second one can show in the directory's
         // times even after the layer has seen its own.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         c.write("DIR/later.txt", "");
       },
       "DIR\\LATER.TXT", c / "DIR/later.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    // The result is dropped on purpose: this lookup lets the layer learn the directory, so that an
    // outdated answer would show up in the one after the change.
    host_of(row.path, true);
    // A change in the same clock tick as the last look may leave the
    // directory's times as they were on hosts without fine-grained ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An ASSERT that fails inside one of these functions leaves that function only; the comparison
    // below still runs.
    row.act();
    EXPECT_EQ(host_of(row.path, true), row.after.string());
  }
  EXPECT_EQ(host_of("DIR\\ARRIVED.TXT"), (c / "DIR/ARRIVED.TXT").string());
}

TEST_F(DosResolve, EightThreeCutAndInvisibleLongNames) {
  c.write("longfilename.txt", "host only");
  EXPECT_EQ(host_of("LONGFILENAME.TXT"), "error 2") << "the cut name LONGFILE.TXT does not exist";
  // Names are cut to eight and three characters before the lookup: LongFileName.Text becomes
  // LONGFILE.TEX, which is also the name a new file gets.
  EXPECT_EQ(host_of("LongFileName.Text", true), (c / "LONGFILE.TEX").string());
  c.write("longfile.tex", "visible");
  // The cut name now matches a file, and the host's own spelling is returned. The longer
  // longfilename.txt stays out of reach because its name does not fit the eight and three pattern.
  EXPECT_EQ(host_of("LONGFILENAME.TEXT"), (c / "longfile.tex").string());
  EXPECT_EQ(host_of("new.txt", true), (c / "NEW.TXT").string()) << "new names in capitals";
  // A wildcard within a directory name and a second dot in a name are refused even when creating.
  EXPECT_EQ(host_of("A*B\\X.TXT", true), "error 3");
  EXPECT_EQ(host_of("A.B.C", true), "error 3");
}

TEST_F(DosResolve, LongerThanSixtyThreeRefused) {
  std::string dots;
  // 30 times two characters, plus "C:" and "A", makes 63. The dots vanish from the result, so the
  // limit must be applied to the path as it was given.
  for (int i = 0; i < 30; ++i) dots += ".\\";
  std::string ok = "C:" + dots + "A";  // 63 characters
  ASSERT_EQ(ok.size(), 63u);
  EXPECT_EQ(host_of(ok, true), (c / "A").string());
  EXPECT_EQ(host_of(ok + "B", true), "error 3");

  // The same limit holds for a whole path reached through the current directory.
  std::string deep;
  fs::path host = c.path();
  for (int i = 0; i < 7; ++i) {
    deep += "\\DIRNAME" + std::to_string(i);  // 7 x 9 = 63
    host /= "DIRNAME" + std::to_string(i);
  }
  fs::create_directories(host);
  ASSERT_EQ(dos::change_directory(deep), dos::Error::none);
  // The directory alone has 63 characters and is accepted; adding "\\X" makes 65, although the
  // argument itself is one character long.
  EXPECT_EQ(host_of("X", true), "error 3");
}

TEST_F(DosResolve, LinksNotFollowedOutOfTheDrive) {
  TempDir outside;
  outside.write("secret.txt", "keep");
  fs::create_directories(c / "inner");
  c.write("inner/f.txt", "in");
  fs::create_directory_symlink(outside.path(), c / "OUT");
  fs::create_symlink(outside / "secret.txt", c / "ESC.TXT");
  fs::create_symlink(outside / "absent.txt", c / "DANGLE.TXT");
  fs::create_directory_symlink(c / "inner", c / "IN");

  // A link out of the drive in the middle of a path gives the path error; as the last name it
  // gives the file error, or access denied when creating.
  EXPECT_EQ(host_of("OUT\\SECRET.TXT"), "error 3");
  EXPECT_EQ(host_of("ESC.TXT"), "error 2") << "seen as missing";
  EXPECT_EQ(host_of("ESC.TXT", true), "error 5") << "and nothing is made through it";
  EXPECT_EQ(host_of("IN\\F.TXT"), (c / "IN/f.txt").string()) << "a link inside the drive is followed";

  dos::FindData found;
  EXPECT_EQ(dos::find_first("*.TXT", 0, found), dos::Error::no_more_files) << "nor listed";

  dos::Error e = dos::Error::none;
  EXPECT_EQ(dos::Stream::open("ESC.TXT", "wb", &e), nullptr);
  // The dangling link is the case to watch: a plain host open for writing would create its target
  // outside the drive. The checks below look at the outside directory itself, not just at the
  // failed opens.
  EXPECT_EQ(dos::Stream::open("DANGLE.TXT", "wb", &e), nullptr);
  EXPECT_EQ(dos::Stream::open("OUT\\NEW.TXT", "wb", &e), nullptr);
  EXPECT_EQ(outside.read("secret.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside / "absent.txt"));
  EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
}

}  // namespace
