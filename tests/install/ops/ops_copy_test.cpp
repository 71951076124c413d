// COPY, without a progress window.
#include <filesystem>

#include "ops_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the COPY handler between two host-backed drives, A: holding the source files and C: the
// destination, then checks the files that result together with error_flag and dialog_result. A
// test lays out source files, may disturb a path, the drive map or the memory pool, calls copy
// with a pattern, and inspects the host directories directly. The installer state, drive map and
// pool outlive a single run, so table-driven tests restore what their rows change before arranging
// the next row.
class OpsCopy : public OpsDisks {
 protected:
  void copy(const char* pattern) { run(handle_copy, {pattern}); }
};

TEST_F(OpsCopy, CopiesEveryMatchUnderItsName) {
  source_file("A.DAT", "alpha");
  // NUL bytes show that the contents are copied by length and not as a terminated string.
  source_file("B.DAT", std::string(3, '\0'));
  source_file("C.DAT", "");
  source_file("README.TXT", "not matched");
  // Both results start with stale values, so the checks below show that the run resets them even
  // when nothing goes wrong.
  installer.error_flag = 1;
  installer.dialog_result = RESULT_OK;  // whatever a dialog answered before
  copy("*.DAT");
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(TempDir::read_file(dest("A.DAT")), "alpha");
  EXPECT_EQ(TempDir::read_file(dest("B.DAT")), std::string(3, '\0'));
  EXPECT_TRUE(fs::is_regular_file(dest("C.DAT")));
  EXPECT_EQ(fs::file_size(dest("C.DAT")), 0u);
  EXPECT_FALSE(fs::exists(dest("README.TXT")));
  expect_no_open_files();
}

// The same empty pool makes NoMemoryCopiesNothing fail, so success here shows that memory is asked
// for only once a file has matched.
TEST_F(OpsCopy, NothingMatchedIsNoErrorAndTakesNoMemory) {
  source_file("A.DAT", "alpha");
  dos::set_pool_size(0);  // a match would fail for want of memory
  installer.error_flag = 1;
  copy("*.XYZ");
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_TRUE(fs::is_empty(c / "GAMES"));
}

// Large files move through the transfer buffer chunk by chunk, whatever its size.
TEST_F(OpsCopy, LargeFileThroughBuffersOfAnySize) {
  const std::string data = sample_bytes(150000);
  source_file("BIG.DAT", data);
  // The pool is counted in 16-byte paragraphs: 4000 is 64000 bytes, with 4001 and 3999 one
  // paragraph to either side. A pool of 1 leaves at most 16 bytes for the buffer, so the 150000
  // bytes need at least 9375 rounds.
  for (uint32_t pool : {kDefaultPool, 4000u, 4001u, 3999u, 100u, 1u}) {
    SCOPED_TRACE(pool);
    // Without this, a run that wrote nothing would pass on the copy left by the previous pool
    // size.
    fs::remove(dest("BIG.DAT"));
    dos::set_pool_size(pool);
    copy("BIG.DAT");
    EXPECT_EQ(installer.error_flag, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 150000-byte strings.
    EXPECT_TRUE(TempDir::read_file(dest("BIG.DAT")) == data);
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

// The read-only attribute must stay behind with the source. B.DAT shows that a read-only match
// does not end the run.
TEST_F(OpsCopy, ReadOnlySourceIsCopiedToAnOrdinaryFile) {
  source_file("A.DAT", "alpha");
  source_file("B.DAT", "bravo");
  ASSERT_EQ(dos::set_read_only("A:\\DISK1\\A.DAT", true), dos::Error::none);
  copy("*.DAT");
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(TempDir::read_file(dest("A.DAT")), "alpha");
  EXPECT_EQ(TempDir::read_file(dest("B.DAT")), "bravo");
  uint8_t attributes = 0;
  ASSERT_EQ(dos::get_attributes("C:\\GAMES\\A.DAT", attributes), dos::Error::none);
  EXPECT_FALSE(attributes & dos::attr_read_only);
}

// Each failure sets error_flag and skips the remaining matches, so C.DAT is
// never copied; a destination that existed is left as it was.
TEST_F(OpsCopy, FailureStopsAtTheFailingFile) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* b_after;  // B.DAT at the destination afterwards; null when absent
  };
  // Each arrange runs after the common setup in the loop below, so it overrides the default
  // directories and files for its own row.
  const Row rows[] = {
      {"read-only destination",
       [this] {
         c.write("GAMES/B.DAT", "old");
         ASSERT_EQ(dos::set_read_only("C:\\GAMES\\B.DAT", true), dos::Error::none);
       },
       "old"},
      {"source opened elsewhere than searched",  // as after a source that vanished
       [this] {
         // Only A.DAT exists in DISK2. It can be opened there, but B.DAT, which the search finds
         // in DISK1, cannot, so the run stops at the second match.
         a.write("DISK2/A.DAT", "alpha");
         copy_field(installer.source_dir, kPathSize, "A:\\DISK2\\");
       },
       nullptr},
      {"destination level taken by a file",
       [this] {
         // The destination directory runs through a regular file, so nothing can be created below
         // it, and that file must keep its contents.
         c.write("GAMES/B.DAT", "a directory name");
         copy_field(installer.dest_dir, kPathSize, "C:\\GAMES\\B.DAT\\");
       },
       "a directory name"},
      {"destination drive not mapped",
       [] { copy_field(installer.dest_dir, kPathSize, "Q:\\GAMES\\"); }, nullptr},
      {"destination path over 63 characters",
       [this] {
         // Five levels of nine characters follow the nine of C:\GAMES\, which gives 54. A.DAT
         // would still fit at 59, so the row needs a 12-character name to reach 66.
         const std::string deep = "C:\\GAMES\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" +
                                  std::string(8, 'F') + "\\" + std::string(8, 'G') + "\\" + std::string(8, 'H') + "\\";
         ASSERT_EQ(deep.size(), 54u);
         ASSERT_TRUE(make_path(deep.c_str()));
         copy_field(installer.dest_dir, kPathSize, deep.c_str());
         source_file("AAAAAAAA.DAT", "first");  // found first; 54 + 12 characters
       },
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both disks are rebuilt for each row; otherwise a read-only B.DAT or the extra long-named
    // source would carry over into the next one.
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    fs::remove_all(a / "DISK1");
    fs::remove_all(a / "DISK2");
    source_file("A.DAT", "alpha");
    source_file("B.DAT", "bravo");
    source_file("C.DAT", "charlie");
    copy_field(installer.source_dir, kPathSize, "A:\\DISK1\\");
    copy_field(installer.dest_dir, kPathSize, "C:\\GAMES\\");
    row.arrange();
    copy("*.DAT");
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_EQ(installer.dialog_result, RESULT_NONE);
    if (row.b_after) {
      EXPECT_EQ(TempDir::read_file(dest("B.DAT")), row.b_after);
    }
    EXPECT_FALSE(fs::exists(dest("C.DAT")));
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

// A destination that is the source file itself, by whatever name, cannot be
// made: error_flag, the source as it was, the remaining matches skipped.
TEST_F(OpsCopy, DestinationThatIsTheSourceFails) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
  };
  // The last two rows reach the source through a different path, so comparing path text would not
  // reveal that both names lead to one file.
  const Row rows[] = {
      {"the source directory", [] { copy_field(installer.dest_dir, kPathSize, "A:\\DISK1\\"); }},
      {"the source directory on another drive",
       [this] {
         // D: is mapped to the host directory behind A:\DISK1, which makes D:\A.DAT and
         // A:\DISK1\A.DAT the same host file.
         dos::configure_drives({{'A', a.str()}, {'C', c.str()}, {'D', (a / "DISK1").string()}}, 'A', "A:\\INSTALL",
                               "\\DISK1");
         copy_field(installer.dest_dir, kPathSize, "D:\\");
       }},
      {"a link to the source", [this] { fs::create_hard_link(a / "DISK1/A.DAT", dest("A.DAT")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the D: mapping that the second row adds.
    dos::configure_drives({{'A', a.str()}, {'C', c.str()}}, 'A', "A:\\INSTALL", "\\DISK1");
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    source_file("A.DAT", "alpha");
    source_file("B.DAT", "bravo");
    copy_field(installer.source_dir, kPathSize, "A:\\DISK1\\");
    copy_field(installer.dest_dir, kPathSize, "C:\\GAMES\\");
    row.arrange();
    copy("*.DAT");
    EXPECT_EQ(installer.error_flag, 1);
    // Opening the destination for writing would have truncated the source, so intact contents show
    // that the refusal comes before that.
    EXPECT_EQ(a.read("DISK1/A.DAT"), "alpha");
    EXPECT_EQ(a.read("DISK1/B.DAT"), "bravo");
    // This tells most in the hard link row, the one whose destination is still C:\GAMES; the other
    // rows point dest_dir elsewhere.
    EXPECT_FALSE(fs::exists(dest("B.DAT")));
  }
  expect_no_open_files();
}

// With a match but no memory, the run must fail before the destination file is created.
TEST_F(OpsCopy, NoMemoryCopiesNothing) {
  source_file("A.DAT", "alpha");
  dos::set_pool_size(0);
  copy("*.DAT");
  EXPECT_EQ(installer.error_flag, 1);
  EXPECT_FALSE(fs::exists(dest("A.DAT")));
}

// A full disk: the write comes back short, or the last bytes fail when the
// file is closed; either way the script sees error_flag.
TEST_F(OpsCopy, FullDiskSetsErrorFlag) {
  const std::string data = sample_bytes(150000);
  source_file("BIG.DAT", data);
  source_file("SMALL.DAT", "small");
  // The limits run from no room at all to 149999, a single byte less than BIG.DAT needs.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{64000}, rlim_t{100000}, rlim_t{149999}}) {
    SCOPED_TRACE(limit);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    // The lambda judges the installer state itself and hands back 0 when the flag was set as
    // expected.
    const int code = on_full_disk(limit, [&] {
      copy("*.DAT");
      return installer.error_flag == 1 && installer.dialog_result == RESULT_NONE ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "error_flag not set";
    // A partial file may remain, of any length up to the limit. It must exist, though, because
    // this file_size overload throws on a missing file.
    EXPECT_LE(fs::file_size(dest("BIG.DAT")), limit);
    EXPECT_FALSE(fs::exists(dest("SMALL.DAT")));  // the rest is skipped
  }
  // Nothing short of the whole file passes.
  EXPECT_EQ(on_full_disk(150000, [&] {
              // The limit now equals the file size. This lambda returns error_flag itself, so here
              // 0 means that the copy succeeded, the reverse of the loop above.
              copy("*.DAT");
              return installer.error_flag;
            }),
            0);
  EXPECT_TRUE(TempDir::read_file(dest("BIG.DAT")) == data);
}

TEST_F(OpsCopy, WriteToDevFullSetsErrorFlag) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Mapping D: to /dev lets the name FULL reach the device, where opening succeeds and writing
  // reports a full disk.
  dos::configure_drives({{'A', a.str()}, {'C', c.str()}, {'D', "/dev"}}, 'A', "A:\\INSTALL", "\\DISK1");
  // Ten bytes are few enough to be held back until the file is closed, while 150000 bytes have to
  // be written in the course of the copy.
  for (size_t size : {size_t{10}, size_t{150000}}) {
    source_file("FULL", std::string(size, 'x'));
    copy_field(installer.dest_dir, kPathSize, "D:\\");
    copy("FULL");
    EXPECT_EQ(installer.error_flag, 1) << size;
  }
  expect_no_open_files();
}

}  // namespace
