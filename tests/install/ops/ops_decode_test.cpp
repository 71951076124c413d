// DECODE, without a progress window.
#include <filesystem>

#include "archive_maker.h"
#include "format/lzss.h"
#include "ops_fixture.h"

namespace fs = std::filesystem;

namespace {

class OpsDecode : public OpsDisks {
 protected:
  // Writes the archive to the source root and unpacks it.
  void decode(const std::string& bytes, const char* name = "GAME.ARC") {
    a.write(name, bytes);
    run(handle_decode, {name});
  }
  std::string installed(const std::string& path) const { return TempDir::read_file(dest(path)); }
  // Every file below the drive C:, as "GAMES/GFX/A.DAT".
  std::vector<std::string> files_on_c() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(c.path()))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), c.path()).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(OpsDecode, EmptyArchiveFinishesAtOnce) {
  installer.error_flag = 1;
  installer.dialog_result = RESULT_BACKUP;
  decode("");
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_TRUE(files_on_c().empty());
  expect_no_open_files();
}

TEST_F(OpsDecode, StoredAndCompressedMembers) {
  // The nine letters abcabcabc as a hand-made stream: flags E000 (three
  // literals, two matches), a b c, length 6 at distance 3, the end word.
  const std::string abc("\x00\xE0" "abc" "\x02\x0C" "\x00\x00", 9);
  Member tiny{"", "ABC.TXT", "abcabcabc", true};
  const std::string big = sample_bytes(200000, 7);
  ASSERT_LE(compress(big).size(), big.size());
  const std::vector<Member> members = {
      {"", "README.TXT", "plain text", false},
      {"", "EMPTY.DAT", "", false},
      {"GFX\\HIRES", "TILES.DAT", sample_bytes(150000, 3), false},  // two levels, both made
      {"GFX\\", "PAL.DAT", sample_bytes(700, 4), true},             // a trailing backslash
      {"SND", "MUSIC.DAT", big, true},
      {"", "NOTHING.DAT", "", true},
  };
  decode(packed(header_for(tiny, abc), abc) + archive_of(members));
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(installed("ABC.TXT"), "abcabcabc");
  EXPECT_EQ(installed("README.TXT"), "plain text");
  EXPECT_TRUE(fs::exists(dest("EMPTY.DAT")));
  EXPECT_TRUE(installed("GFX/HIRES/TILES.DAT") == members[2].data);
  EXPECT_TRUE(installed("GFX/PAL.DAT") == members[3].data);
  EXPECT_TRUE(installed("SND/MUSIC.DAT") == big);
  EXPECT_TRUE(fs::exists(dest("NOTHING.DAT")));
  EXPECT_EQ(fs::file_size(dest("NOTHING.DAT")), 0u);
  expect_no_open_files();
}

// The archive lies in the source root, whatever CD SOURCE chose.
TEST_F(OpsDecode, ArchiveIsReadFromTheSourceRoot) {
  a.write("DISK1/GAME.ARC", archive_of({{"", "WRONG.TXT", "from DISK1"}}));
  decode(archive_of({{"", "RIGHT.TXT", "from the root"}}));
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(files_on_c(), std::vector<std::string>{"GAMES/RIGHT.TXT"});
}

std::string repeated(const std::string& text, size_t times) {
  std::string out;
  while (times-- > 0) out += text;
  return out;
}

// C000: a b, then 14 matches of 66 at distance 2 (FC01): 926 bytes for 32;
// then 300 groups of 16 literals and a group that ends at once: 5436 bytes.
std::string overtaking_stream() {
  std::string s("\x00\xC0" "ab", 4);
  for (int i = 0; i < 14; ++i) s += "\x01\xFC";
  for (int i = 0; i < 300; ++i) s += "\xFF\xFF" "literal bytes 16";
  return s + std::string(4, '\0');
}

// The output holds exactly expanded_size bytes, whatever the stream gives.
TEST_F(OpsDecode, OutputHasTheStatedSize) {
  struct Row {
    const char* name;
    std::string stream;
    uint32_t expanded;
    std::string output;
  };
  const std::string abc("\x00\xE0" "abc" "\x02\x0C" "\x00\x00", 9);
  const Row rows[] = {
      {"stream shorter than stated", abc, 12, std::string("abcabcabc\0\0\0", 12)},
      {"stream longer than stated", abc, 4, "abca"},  // the match runs on into the margin
      {"no end token", std::string("\x00\xE0" "abc", 5), 5, std::string("abc\0\0", 5)},
      {"match before the start", std::string("\x00\x00" "\x05\x00", 4), 3, std::string(3, '\0')},
      // 8000: a, then 0800, length 5 at distance 1, which would copy a byte
      // not yet written: the stream stops there, whatever the block held.
      {"distance 1", std::string("\x00\x80" "a" "\x00\x08" "\x00\x00", 7), 6, std::string("a\0\0\0\0\0", 6)},
      // Deliberate: a stream may end short of the most its size could give.
      {"as far as nine bytes could reach", abc, 33 * 9, "abcabcabc" + std::string(33 * 9 - 9, '\0')},
      // In one block of 1340 + 4096 bytes the 5436-byte body would start at
      // byte 0: the 926 bytes of the first group would overwrite the next
      // group's flag word before it is read. The stream stops there.
      {"output past unread input in the block", overtaking_stream(), 1340,
       repeated("ab", 463) + std::string(1340 - 926, '\0')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArchiveEntryHeader h;
    h.flags = kArchiveCompressed;
    h.stored_size = static_cast<uint32_t>(row.stream.size());
    h.expanded_size = row.expanded;
    std::strcpy(h.file_name, "OUT.DAT");
    decode(packed(h, row.stream));
    EXPECT_EQ(installer.error_flag, 0);
    EXPECT_EQ(installed("OUT.DAT"), row.output);
  }
}

// A member may write nowhere but below the destination root, nor claim more
// than its block holds. The member before the bad one is in place, and nothing
// of it or after it is written.
TEST_F(OpsDecode, RefusesHostileMembers) {
  struct Row {
    const char* name;
    std::function<void(ArchiveEntryHeader&)> spoil;
  };
  const Row rows[] = {
      {"parent in directory", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "..\\..\\EVIL"); }},
      {"parent inside directory", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "GFX\\..\\..\\EVIL"); }},
      {"parent as name", [](ArchiveEntryHeader& h) { std::strcpy(h.file_name, ".."); }},
      {"drive in directory", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "C:\\EVIL"); }},
      {"drive-relative directory", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "C:EVIL"); }},
      {"drive in name", [](ArchiveEntryHeader& h) { std::strcpy(h.file_name, "C:EVIL.TXT"); }},
      {"leading backslash", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "\\EVIL"); }},
      {"leading slash", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "/EVIL"); }},
      {"backslash in name", [](ArchiveEntryHeader& h) { std::strcpy(h.file_name, "SUB\\EVIL.TXT"); }},
      {"slash in name", [](ArchiveEntryHeader& h) { std::strcpy(h.file_name, "SUB/EVIL.TXT"); }},
      {"empty name", [](ArchiveEntryHeader& h) { h.file_name[0] = '\0'; }},
      {"name DOS does not store", [](ArchiveEntryHeader& h) { std::strcpy(h.file_name, "A*B.TXT"); }},
      {"directory level DOS does not store", [](ArchiveEntryHeader& h) { std::strcpy(h.directory, "GFX\\SUB DIR"); }},
      {"directory without NUL", [](ArchiveEntryHeader& h) { std::memset(h.directory, 'D', kArchiveDirectorySize); }},
      {"name without NUL", [](ArchiveEntryHeader& h) { std::memset(h.file_name, 'N', kArchiveNameSize); }},
      {"compressed body over its block",
       [](ArchiveEntryHeader& h) {
         h.flags = kArchiveCompressed;
         h.expanded_size = 10;
         h.stored_size = 10 + 4097;
       }},
      // No stream gives more than 33 bytes for each of its bytes.
      {"expansion no stream of its size reaches",
       [](ArchiveEntryHeader& h) {
         h.flags = kArchiveCompressed;
         h.expanded_size = 33 * h.stored_size + 1;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    const std::string body(4200, 'e');
    Member evil{"", "EVIL.TXT", body, false};
    ArchiveEntryHeader h = header_for(evil, body);
    row.spoil(h);
    decode(packed({"", "FIRST.TXT", "first"}) + packed(h, body) + packed({"", "LAST.TXT", "last"}));
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_EQ(files_on_c(), std::vector<std::string>{"GAMES/FIRST.TXT"});
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

// A 58-byte archive: one compressed member whose empty body announces almost
// 4 GiB. No stream of that size expands so far, so the header is damaged:
// refused, with no memory taken for it and nothing written.
TEST_F(OpsDecode, RefusesAnExpansionNoStreamReaches) {
  for (uint32_t expanded : {0xFFFFF000u, 1u}) {
    SCOPED_TRACE(expanded);
    ArchiveEntryHeader h;
    h.flags = kArchiveCompressed;
    h.expanded_size = expanded;
    std::strcpy(h.file_name, "BOMB.DAT");
    const std::string archive = packed(h, "");
    ASSERT_EQ(archive.size(), kArchiveHeaderSize);
    decode(archive);
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_EQ(files_on_c(), std::vector<std::string>{});
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

// Below a deep destination root a member's path can pass 63 characters,
// though its directory and name fit their fields: 63 is written, 64 refused
// like a path DOS refuses, and nothing after it is unpacked.
TEST_F(OpsDecode, RefusesAJoinedPathOver63Characters) {
  copy_field(installer.install_dir, kPathSize, "C:\\GAMES\\DEEPER01\\DEEPER02\\");  // 27
  run(handle_md, {}, CODE_MD_INSTALL);
  ASSERT_EQ(installer.error_flag, 0);
  const std::string directory = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC";  // 26, and a backslash before the name
  const std::string fits = "C:\\GAMES\\DEEPER01\\DEEPER02\\" + directory + "\\NAME1.TXT";
  ASSERT_EQ(fits.size(), 63u);
  decode(packed({directory, "NAME1.TXT", "fits"}) + packed({directory, "NAME12.TXT", "one over"}) +
         packed({"", "LAST.TXT", "last"}));
  EXPECT_EQ(installer.error_flag, 1);
  EXPECT_EQ(files_on_c(), std::vector<std::string>{"GAMES/DEEPER01/DEEPER02/AAAAAAAA/BBBBBBBB/CCCCCCCC/NAME1.TXT"});
  EXPECT_EQ(dos::pool_in_use(), 0u);
  expect_no_open_files();
}

// Cut after every byte: error_flag exactly when the cut falls inside a header
// or a body, the members before the cut whole.
TEST_F(OpsDecode, ArchiveCutAtEveryOffset) {
  const std::vector<Member> members = {
      {"", "ONE.TXT", "first member", false},
      {"SUB", "TWO.DAT", sample_bytes(300, 5), true},
      {"SUB\\DEEP", "THREE.TXT", "x", false},
  };
  std::vector<size_t> ends;
  std::string whole;
  for (const Member& m : members) {
    whole += packed(m);
    ends.push_back(whole.size());
  }
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    decode(whole.substr(0, cut));
    const size_t complete = std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= cut; });
    const bool at_boundary = cut == 0 || std::find(ends.begin(), ends.end(), cut) != ends.end();
    ASSERT_EQ(installer.error_flag, at_boundary ? 0 : 1);
    const char* paths[] = {"ONE.TXT", "SUB/TWO.DAT", "SUB/DEEP/THREE.TXT"};
    for (size_t i = 0; i < complete; ++i) ASSERT_TRUE(installed(paths[i]) == members[i].data) << paths[i];
    ASSERT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

TEST_F(OpsDecode, FailuresSetErrorFlag) {
  const std::string good = archive_of({{"", "A.TXT", "alpha"}, {"", "B.DAT", sample_bytes(5000), true}});
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* argument;
    uint32_t pool;
  };
  const Row rows[] = {
      {"no archive", [] {}, "MISSING.ARC", kDefaultPool},
      {"archive path over 63 characters", [] {}, "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X.ARC",
       kDefaultPool},
      {"no memory for a stored member", [] {}, "GAME.ARC", 4318},
      {"no memory for a compressed member", [] {}, "GAME.ARC", (5000 + 4096) / 16},
      {"output read-only",
       [this] {
         c.write("GAMES/A.TXT", "old");
         ASSERT_EQ(dos::set_read_only("C:\\GAMES\\A.TXT", true), dos::Error::none);
       },
       "GAME.ARC", kDefaultPool},
      {"directory level taken by a file", [this] {
         fs::remove_all(c / "GAMES");
         c.write("GAMES", "a file");
       }, "GAME.ARC", kDefaultPool},
      {"destination drive not mapped", [] { copy_field(installer.dest_root, kPathSize, "Q:\\"); }, "GAME.ARC",
       kDefaultPool},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    copy_field(installer.dest_root, kPathSize, "C:\\GAMES\\");
    a.write("GAME.ARC", good);
    row.arrange();
    dos::set_pool_size(row.pool);
    run(handle_decode, {row.argument});
    dos::set_pool_size(kDefaultPool);
    EXPECT_EQ(installer.error_flag, 1);
    EXPECT_FALSE(fs::exists(dest("B.DAT")) && fs::file_size(dest("B.DAT")) == 5000);
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

// A compressed member larger than the memory there is installs: it expands
// through a window of about a megabyte, not in a block of its own size.
TEST_F(OpsDecode, CompressedMemberLargerThanMemoryInstalls) {
  const std::string big = sample_bytes(3000000, 11);
  const std::string archive = archive_of({{"", "BIG.DAT", big, true}, {"", "SMALL.DAT", "small", true}});
  ASSERT_LT(archive.size(), big.size());
  constexpr uint32_t kTwoMegabytes = (2u << 20) / 16;
  dos::set_pool_size(kTwoMegabytes);
  decode(archive);
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_TRUE(installed("BIG.DAT") == big);
  EXPECT_EQ(installed("SMALL.DAT"), "small");
  // And a window is memory too.
  dos::set_pool_size(4000);
  decode(archive);
  EXPECT_EQ(installer.error_flag, 1);
  dos::set_pool_size(kDefaultPool);
  EXPECT_EQ(dos::pool_in_use(), 0u);
  expect_no_open_files();
}

// A member whose output is the archive itself fails before the archive is
// truncated; the members before it are in place.
TEST_F(OpsDecode, MemberOverTheArchiveFails) {
  const std::string archive =
      archive_of({{"", "FIRST.TXT", "first"}, {"", "game.arc", "over"}, {"", "LAST.TXT", "last"}});
  copy_field(installer.dest_root, kPathSize, "A:\\");
  decode(archive);
  EXPECT_EQ(installer.error_flag, 1);
  EXPECT_TRUE(a.read("GAME.ARC") == archive);
  EXPECT_EQ(a.read("FIRST.TXT"), "first");
  EXPECT_FALSE(fs::exists(a / "LAST.TXT"));
  expect_no_open_files();
}

TEST_F(OpsDecode, FullDiskSetsErrorFlag) {
  const std::string big = sample_bytes(150000, 9);
  for (bool compressed : {false, true}) {
    const std::string archive = archive_of({{"", "BIG.DAT", big, compressed}, {"", "NEXT.TXT", "next"}});
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{65000}, rlim_t{149999}}) {
      SCOPED_TRACE(std::to_string(compressed) + " " + std::to_string(limit));
      fs::remove_all(c / "GAMES");
      fs::create_directories(c / "GAMES");
      a.write("GAME.ARC", archive);
      const int code = on_full_disk(limit, [&] {
        run(handle_decode, {"GAME.ARC"});
        return installer.error_flag == 1 ? 0 : 1;
      });
      EXPECT_EQ(code, 0) << "error_flag not set";
      EXPECT_LE(fs::file_size(dest("BIG.DAT")), limit);
      EXPECT_FALSE(fs::exists(dest("NEXT.TXT")));
    }
  }
}

TEST_F(OpsDecode, WriteToDevFullSetsErrorFlag) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  dos::configure_drives({{'A', a.str()}, {'C', c.str()}, {'D', "/dev"}}, 'A');
  copy_field(installer.dest_root, kPathSize, "D:\\");
  for (bool compressed : {false, true}) {
    decode(archive_of({{"", "FULL", sample_bytes(20, 2), compressed}}));
    EXPECT_EQ(installer.error_flag, 1) << compressed;
  }
  expect_no_open_files();
}

}  // namespace
