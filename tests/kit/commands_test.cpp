/*
 * Runs the kit commands with real arguments and judges them by exit code, messages and the files
 * they leave on disk. Inputs are generated in a temporary directory, with fixed seeds for the
 * noise, so no test relies on another's files. Data mostly goes round through compress and expand,
 * or pack and unpack, and is compared with the source. Where the commands would not make the bytes
 * needed, streams and archives are written by hand. A few tests call the compressor, the archive
 * writer or the stream expander directly, to check a precondition or to see what the commands do
 * not show. Exit code 2 stands for wrong usage, 1 for a failed operation.
 */
#include "tools/kit/commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format/archive.h"
#include "format/lzss.h"
#include "format/lzss_stream.h"
#include "format/unpack.h"
#include "archive_bytes.h"
#include "kit_run.h"
#include "temp_dir.h"
#include "tools/kit/compress.h"
#include "tools/kit/pack.h"

namespace fs = std::filesystem;

namespace {


// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and
// platform. Each byte is the low byte of one draw, which leaves the compressor nothing to gain.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Compressible data of exactly n bytes: the lines differ only in a number that starts again after
// 97 lines, so the text repeats every 3482 bytes. The last line is cut wherever n falls, and n = 0
// gives an empty string.
std::string text(size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "Line " + std::to_string(i % 97) + " of the README for the disk\r\n";
  return s.substr(0, n);
}

// The names of the files below `dir`, relative, and nothing else.
std::vector<std::string> tree(const fs::path& dir) {
  // Directories are listed too, so a stray empty one shows up in a comparison. The iterator gives
  // no fixed order, hence the sort, which goes by byte value: capitals come before small letters.
  std::vector<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(kit_commands, Usage) {
  EXPECT_EQ(kit({"--help"}).code, 0);
  EXPECT_NE(kit({"--help"}).out.find("kit unpack ARCHIVE DIR"), std::string::npos);
  EXPECT_EQ(kit({"--version"}).out.rfind("kit ", 0), 0u);
  // No command at all, an operand too few for compress and list, one too many for pack, an unknown
  // command and an unknown option.
  for (auto args : std::vector<std::vector<std::string>>{{}, {"compress", "a"}, {"list"}, {"pack", "a", "b", "c"},
                                                         {"shrink", "a", "b"}, {"--bogus"}}) {
    KitRun r = kit(args);
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST(kit_commands, CompressAndExpand) {
  TempDir dir;
  auto in = dir.write("in", "abcabcabc");
  ASSERT_EQ(kit({"compress", in, (dir / "in.z").string()}).code, 0);
  // Eight bytes of header: the magic and the length 9, low byte first. The flag word E000
  // announces three literals, then a match. The match word 0C02 holds length - 3 in its top 6 bits
  // and distance - 1 in the low 10: 6 bytes from 3 back, so 3 + 6 = 9. A zero word ends the
  // stream. "abc" is a separate literal because its letters would otherwise be read as more digits
  // of \xE0, and the explicit 17 keeps the NULs.
  EXPECT_EQ(dir.read("in.z"), std::string("LZSS\x09\0\0\0\x00\xE0" "abc" "\x02\x0C\0\0", 17));

  struct Row {
    const char* what;
    std::string data;
  } rows[] = {{"empty", ""}, {"one byte", "x"}, {"runs", std::string(5000, 'a') + std::string(70000, '\0')},
              {"random", random_bytes(30000, 1)}, {"text", text(80000)}};
  // The rows share their file names, so from the second on both commands also have to replace an
  // output that exists.
  for (const Row& row : rows) {
    dir.write("data", row.data);
    ASSERT_EQ(kit({"compress", (dir / "data").string(), (dir / "data.z").string()}).code, 0) << row.what;
    ASSERT_EQ(kit({"expand", (dir / "data.z").string(), (dir / "data.x").string()}).code, 0) << row.what;
    EXPECT_EQ(dir.read("data.x"), row.data) << row.what;
  }
  // A plain file comes out as it is.
  dir.write("plain", "LZSX not packed");
  // The fourth byte differs from the magic LZSS, which is what makes expand copy the file.
  ASSERT_EQ(kit({"expand", (dir / "plain").string(), (dir / "plain.x").string()}).code, 0);
  EXPECT_EQ(dir.read("plain.x"), "LZSX not packed");
}

TEST(kit_commands, FailuresLeaveNothing) {
  TempDir dir;
  // 14 of the 17 bytes: the match word loses its second byte.
  dir.write("cut.z", std::string("LZSS\x09\0\0\0\x00\xE0" "abc" "\x02", 14));
  // The header promises 10 bytes while the stream ends properly after 9, so the length has to be
  // checked at the end as well.
  dir.write("long.z", std::string("LZSS\x0A\0\0\0\x00\xE0" "abc" "\x02\x0C\0\0", 17));
  // 4 GiB announced for 9 bytes of stream.
  dir.write("huge.z", std::string("LZSS\xFF\xFF\xFF\xFF\x00\xE0" "abc" "\x02\x0C\0\0", 17));
  for (const char* name : {"cut.z", "long.z", "huge.z", "missing"}) {
    KitRun r = kit({"expand", (dir / name).string(), (dir / "out").string()});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find(name), std::string::npos) << name << ": " << r.err;
  }
  EXPECT_EQ(kit({"compress", (dir / "missing").string(), (dir / "out").string()}).code, 1);
  // Outputs that are not regular files are not replaced.
  fs::create_directory(dir / "sub");
  // The link leads to a regular file. Following it would overwrite cut.z, so the link itself has
  // to be looked at, not what it points to.
  fs::create_symlink("cut.z", dir / "link");
  // compress takes any bytes as input, so cut.z is a valid source here and only the output can be
  // the reason for the failure.
  for (const char* name : {"sub", "link"}) {
    EXPECT_EQ(kit({"compress", (dir / "cut.z").string(), (dir / name).string()}).code, 1) << name;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  // Both are cleared away so that the listing at the end holds the three inputs and whatever a
  // failed command left behind.
  fs::remove(dir / "link");
  fs::remove(dir / "sub");
  // The parent directory is missing, and compress does not create it.
  EXPECT_EQ(kit({"compress", (dir / "cut.z").string(), (dir / "no" / "out").string()}).code, 1);
  EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"cut.z", "huge.z", "long.z"}));
}

TEST(kit_commands, PackListUnpack) {
  TempDir dir;
  dir.write("src/readme.txt", text(20000));
  dir.write("src/EMPTY", "");
  dir.write("src/ONE.BIN", "1");
  dir.write("src/gfx/tiles/noise.dat", random_bytes(5000, 2));
  dir.write("src/gfx/runs.dat", std::string(40000, '\x7F'));
  dir.write("src/B/A.DAT", "b");
  ASSERT_EQ(kit({"pack", (dir / "game.arc").string(), (dir / "src").string()}).code, 0);

  KitRun list = kit({"list", (dir / "game.arc").string()});
  ASSERT_EQ(list.code, 0) << list.err;
  // Sorted by directory, then name; names in capitals; noise is stored.
  std::istringstream lines(list.out);
  std::vector<std::string> rows;
  // Only the first three words of a line are kept: directory, name and method. The root has to be
  // printed as "." because an empty column would shift the words. The sizes and the spacing can
  // change without breaking this test.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string d, n, how;
    words >> d >> n >> how;
    rows.push_back(d + " " + n + " " + how);
  }
  // The one-byte files are stored because a flag word, the literal and the end word would already
  // take 5 bytes.
  EXPECT_EQ(rows, (std::vector<std::string>{". EMPTY stored", ". ONE.BIN stored", ". README.TXT compressed",
                                            "B A.DAT stored", "GFX RUNS.DAT compressed",
                                            "GFX\\TILES NOISE.DAT stored"}));

  ASSERT_EQ(kit({"unpack", (dir / "game.arc").string(), (dir / "out").string()}).code, 0);
  // The DOS path GFX\TILES has to become two nested directories on the host, not one name with a
  // backslash in it.
  EXPECT_EQ(tree(dir / "out"), (std::vector<std::string>{"B", "B/A.DAT", "EMPTY", "GFX", "GFX/RUNS.DAT", "GFX/TILES",
                                                         "GFX/TILES/NOISE.DAT", "ONE.BIN", "README.TXT"}));
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"src/readme.txt", "out/README.TXT"}, {"src/gfx/tiles/noise.dat", "out/GFX/TILES/NOISE.DAT"},
           {"src/gfx/runs.dat", "out/GFX/RUNS.DAT"}, {"src/ONE.BIN", "out/ONE.BIN"}, {"src/EMPTY", "out/EMPTY"}}) {
    EXPECT_EQ(dir.read(to), dir.read(from)) << to;
  }

  // An empty directory gives an empty archive.
  fs::create_directories(dir / "none");
  ASSERT_EQ(kit({"pack", (dir / "none.arc").string(), (dir / "none").string()}).code, 0);
  // An archive is just its members one after the other, with no header of its own, so no members
  // means no bytes.
  EXPECT_EQ(dir.read("none.arc"), "");
}

// Output may not overtake the unread stream when it is expanded in place.
TEST(kit_commands, PackStoresWhatBreaksTheMargin) {
  TempDir dir;
  // Zeros shrink about 33 to 1, so 100000 bytes are out after some 3200 bytes of stream: a lead of
  // about 96800. Noise then grows by an eighth, 18 bytes for 16 literals, and the whole saves only
  // about 89300. The difference of some 7500 is more than the slack allows.
  std::string data = std::string(100000, '\0') + random_bytes(60000, 3);
  dir.write("src/MIXED.DAT", data);
  Compressed c = lzss_compress(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // Both conditions are needed for the test to mean anything: without the first the member would
  // be stored simply for being no smaller, without the second it would rightly be compressed.
  ASSERT_LT(c.stream.size(), data.size()) << "compression would pay";
  ASSERT_GT(c.lead, data.size() - c.stream.size() + kInPlaceSlack) << "but breaks the margin";
  ASSERT_EQ(kit({"pack", (dir / "a.arc").string(), (dir / "src").string()}).code, 0);
  std::string arc = dir.read("a.arc");
  // Fatal on purpose, as the next check indexes into the archive. The size shows the raw data
  // behind a single header.
  ASSERT_EQ(arc.size(), kArchiveHeaderSize + data.size());
  EXPECT_EQ(arc[1], 0) << "stored";
}

// Where the margin is tight (runs that the stream packs 33 to 1, then noise
// that it cannot pack at all) the members kit makes still keep it: each
// unpacks whole, and at least one comes within a group's output of it.
TEST(kit_commands, MembersAtTheMarginUnpackWhole) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> files;
  // The growth of the noise is what uses up the slack, one byte in eight: 32000 bytes cost about
  // 4000, 32700 about 4088. The sizes close in on 32768, where the cost would reach 4096.
  for (size_t noise : {20000, 31000, 32000, 32400, 32600, 32700}) {
    const std::string name = "M" + std::to_string(noise) + ".DAT";
    files.emplace_back(name, std::string(100000, '\0') + random_bytes(noise, static_cast<unsigned>(noise)));
    dir.write("src/" + name, files.back().second);
  }
  ASSERT_EQ(kit({"pack", (dir / "m.arc").string(), (dir / "src").string()}).code, 0);
  KitRun r = kit({"unpack", (dir / "m.arc").string(), (dir / "out").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared inside EXPECT_TRUE so that a failure does not print more than 100000 bytes of binary
  // data.
  for (const auto& [name, data] : files) EXPECT_TRUE(dir.read("out/" + name) == data) << name;

  const std::string arc = dir.read("m.arc");
  int compressed = 0, tight = 0;
  // The archive has no index: each header gives the stored size, and that leads to the next
  // header.
  for (size_t at = 0; at < arc.size();) {
    const ArchiveEntryHeader h = parse_archive_header(reinterpret_cast<const uint8_t*>(arc.data() + at));
    const std::string body = arc.substr(at + kArchiveHeaderSize, h.stored_size);
    // Has to come before the continue below, or a stored member would be parsed again forever.
    at += kArchiveHeaderSize + h.stored_size;
    if (!h.compressed()) continue;
    ++compressed;
    // The stream against a margin a group's output smaller than its own.
    struct Source final : LzssSource {
      explicit Source(const std::string& b) : body(b) {}
      // The end of the body is reported as got = 0 with a return value of true; running out of
      // input is not a read error.
      bool read(uint8_t* into, size_t room, size_t& got) override {
        got = std::min(room, body.size() - at);
        std::memcpy(into, body.data() + at, got);
        at += got;
        return true;
      }
      const std::string& body;
      size_t at = 0;
    } source(body);
    // The output is dropped, since only the final status matters here.
    struct : LzssSink {
      bool write(const uint8_t*, size_t) override { return true; }
    } sink;
    LzssStreamShape shape = member_stream_shape(h);
    // If the stream fits its real margin but overtakes the input with one group's output less, its
    // lead was within a group of the limit. The min keeps the unsigned margin from wrapping below
    // zero.
    shape.margin -= std::min<uint64_t>(shape.margin, kLzssGroupOutput);
    // The expander gets the window as a bare pointer, so the buffer has to be sized from the same
    // reduced shape that is passed along with it.
    std::vector<uint8_t> window(lzss_window_bytes(shape));
    if (lzss_expand_stream(source, sink, window.data(), shape).stream.status == ExpandStatus::overtakes_input) ++tight;
  }
  // Guards against an empty proof: if pack stored nearly everything, the loop above would have
  // checked next to nothing.
  EXPECT_GE(compressed, 3);
  EXPECT_GE(tight, 1);
}

TEST(kit_commands, PackRefusesNamesThatDoNotFit) {
  struct Row {
    // The names break 8.3 in turn: base too long, extension too long, blank, plus sign, second
    // dot, directory name too long. In the last row each part fits, but the path has 8+1+8+1+8+1+5
    // = 32 characters, which fills the directory field and leaves no room for its NUL.
    const char* file;
  } rows[] = {{"LONGFILENAME.TXT"}, {"A.TEXT"}, {"A B.TXT"}, {"A+B.TXT"}, {"TWO.DOTS.TXT"},
              {"LONGDIRECTORY/A.TXT"}, {"ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDE/A.TXT"}};
  for (const Row& row : rows) {
    TempDir dir;
    dir.write("src/GOOD.TXT", "good");
    // The valid file beside it shows that one bad name fails the whole archive instead of being
    // skipped.
    dir.write(std::string("src/") + row.file, "bad");
    KitRun r = kit({"pack", (dir / "a.arc").string(), (dir / "src").string()});
    EXPECT_EQ(r.code, 1) << row.file;
    EXPECT_NE(r.err.find(row.file), std::string::npos) << row.file << ": " << r.err;
    // "a.arc", or a temporary file named after it, would sort before "src" and come first.
    EXPECT_EQ(tree(dir.path()).front(), "src") << row.file << ": something left beside the archive";
    EXPECT_FALSE(fs::exists(dir / "a.arc")) << row.file;
  }
  // Two host names for one DOS name.
  TempDir dir;
  dir.write("src/a.txt", "1");
  dir.write("src/A.TXT", "2");
  EXPECT_EQ(kit({"pack", (dir / "a.arc").string(), (dir / "src").string()}).code, 1);
  EXPECT_FALSE(fs::exists(dir / "a.arc"));
}

// Members over 1 MiB are streamed into the archive, the rest made in memory
// on several threads: the archive is the same byte for byte however many.
TEST(kit_commands, PackIsTheSameOnAnyNumberOfThreads) {
  TempDir dir;
  std::mt19937 rng(31);
  std::vector<PackSource> files;
  for (int i = 0; i < 40; ++i) {
    // The file number is the seed, so noise files differ from one another. Where both conditions
    // hold, as for i = 31, the file is noise.
    const std::string name = "F" + std::to_string(i) + ".DAT";
    // Text, noise that stays stored, and empty files, of many sizes.
    const std::string data = i % 7 == 3 ? random_bytes(rng() % 30000, i) : i % 9 == 4 ? "" : text(rng() % 90000);
    files.push_back({dir.write("src/" + name, data), i % 3 ? "GAME" : "", name});
  }
  // Streamed: one that pays, one of noise, one that breaks the margin.
  files.push_back({dir.write("src/BIG.TXT", text(1200000)), "", "BIG.TXT"});
  files.push_back({dir.write("src/NOISE.BIN", random_bytes(1100000, 5)), "", "NOISE.BIN"});
  files.push_back(
      {dir.write("src/MIXED.BIN", std::string(1100000, '\0') + random_bytes(300000, 6)), "", "MIXED.BIN"});
  std::string first;
  // Both rounds write to the same path, so each archive is read back before the next replaces it.
  // What is unpacked afterwards is the one made on 8 threads.
  for (unsigned threads : {1u, 8u}) {
    std::string error;
    ASSERT_TRUE(write_archive(dir / "a.arc", files, threads, error)) << error;
    const std::string archive = dir.read("a.arc");
    if (first.empty()) {
      first = archive;
    } else {
      EXPECT_TRUE(archive == first) << threads << " threads give another archive";
    }
  }
  // Every member as the installer unpacks it; the large ones laid out as
  // the rules want them.
  ASSERT_EQ(kit({"unpack", (dir / "a.arc").string(), (dir / "out").string()}).code, 0);
  for (const PackSource& f : files) {
    const std::string rel = (f.directory.empty() ? "" : f.directory + "/") + f.name;
    EXPECT_EQ(dir.read("out/" + rel), TempDir::read_file(f.path)) << rel;
  }
  KitRun list = kit({"list", (dir / "a.arc").string()});
  // The name column is 12 wide, the longest 8.3 name, plus a blank: hence six blanks after the 7
  // letters of BIG.TXT and four after NOISE.BIN.
  EXPECT_NE(list.out.find("BIG.TXT      compressed"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("NOISE.BIN    stored"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("MIXED.BIN    stored"), std::string::npos) << list.out;
}

// An input of several stretches, through the commands and back.
TEST(kit_commands, CompressesLargeFiles) {
  TempDir dir;
  const std::string data = text(1500000) + random_bytes(700000, 8) + std::string(900000, 'z') + text(400000);
  dir.write("in", data);
  ASSERT_EQ(kit({"compress", (dir / "in").string(), (dir / "in.z").string()}).code, 0);
  const std::string z = dir.read("in.z");
  uint32_t expanded = 0;
  ASSERT_TRUE(read_lzss_header(reinterpret_cast<const uint8_t*>(z.data()), z.size(), expanded));
  EXPECT_EQ(expanded, data.size());
  const Compressed c = lzss_compress(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // Behind the header the command has to write the very bytes that lzss_compress makes from the
  // whole input in memory, so working in stretches may not show in the result.
  EXPECT_TRUE(z.substr(kLzssHeaderSize) == std::string(c.stream.begin(), c.stream.end()));
  ASSERT_EQ(kit({"expand", (dir / "in.z").string(), (dir / "back").string()}).code, 0);
  EXPECT_TRUE(dir.read("back") == data);
}

// The first group is 2 + 2 + 14 * 2 = 32 bytes. FC01 is a match of 63 + 3 = 66 at distance 2, so
// it gives 2 + 14 * 66 = 926. Each later group takes 18 bytes for 16 literals. With the closing
// zeros that makes 32 + 300 * 18 + 4 = 5436, the stored size in the header of the row that uses
// it.
std::string ahead_stream() {
  std::string s("\x00\xC0" "ab", 4);
  for (int i = 0; i < 14; ++i) s += "\x01\xFC";
  for (int i = 0; i < 300; ++i) s += "\xFF\xFF" "sixteen literals";
  return s + std::string(4, '\0');
}

TEST(kit_commands, UnpackRefusesHostileArchives) {
  std::string good = header_bytes("", "FIRST.TXT", 0, 2, 2) + "ok";
  // The last two numbers passed to header_bytes are the stored and the expanded size. 4098 stored
  // for 1 expanded is one more than 1 + 4096 allows. 5436 for 1340 is exactly at that limit, so
  // the header passes, the margin is zero and the fault appears only while expanding. That is why
  // list accepts this row and the damaged stream.
  struct Row {
    const char* what;
    std::string member;
    const char* why;  // in the message
    bool listed;      // list reads headers only
  } rows[] = {
      {"parent directory", header_bytes("..", "EVIL.TXT", 0, 1, 1) + "x", "climbs", false},
      {"parent inside", header_bytes("A\\..\\..", "EVIL.TXT", 0, 1, 1) + "x", "climbs", false},
      {"parent name", header_bytes("", "..", 0, 1, 1) + "x", "climbs", false},
      {"drive", header_bytes("C:\\", "EVIL.TXT", 0, 1, 1) + "x", "drive", false},
      {"leading backslash", header_bytes("\\TMP", "EVIL.TXT", 0, 1, 1) + "x", "root", false},
      {"leading slash", header_bytes("/tmp", "EVIL.TXT", 0, 1, 1) + "x", "root", false},
      {"separator in the name", header_bytes("", "A/EVIL.TXT", 0, 1, 1) + "x", "separator", false},
      {"directory without NUL", header_bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "EVIL.TXT", 0, 1, 1) + "x", "directory field", false},
      {"name without NUL", header_bytes("", "ABCDEFGHIJKLMNOP", 0, 1, 1) + "x", "name field", false},
      {"stored past its block", header_bytes("", "EVIL.TXT", 0x80, 4098, 1) + std::string(4098, '\0'), "larger than its expansion block", false},
      {"body cut short", header_bytes("", "EVIL.TXT", 0, 10, 10) + "x", "cut short", false},
      {"header cut short", std::string(20, 'T'), "header cut short", false},
      // 8000: a literal that is not there.
      {"damaged stream", header_bytes("", "EVIL.TXT", 0x80, 2, 9) + std::string("\x00\x80", 2), "damaged", true},
      {"expansion beyond any stream", header_bytes("", "EVIL.TXT", 0x80, 4, 0xFFFFF000) + std::string(4, '\0'), "beyond what any stream", false},
      // C000: a b and 14 matches of 66 at distance 2 give 926 bytes for 32,
      // then 300 groups of literals: with stored = expanded + 4096 the
      // output runs ahead of the unread stream at once.
      {"output ahead of the stream", header_bytes("", "EVIL.TXT", 0x80, 5436, 1340) + ahead_stream(), "margin", true},
  };
  for (const Row& row : rows) {
    TempDir dir;
    dir.write("bad.arc", good + row.member);
    // The destination lies two levels down and does not exist yet, so unpack has to create both. A
    // member that climbed out of it by ".." would still land inside the temporary directory, where
    // the listing below finds it.
    KitRun r = kit({"unpack", (dir / "bad.arc").string(), (dir / "box" / "out").string()});
    EXPECT_EQ(r.code, 1) << row.what;
    EXPECT_NE(r.err.find("bad.arc"), std::string::npos) << row.what << ": " << r.err;
    EXPECT_NE(r.err.find(row.why), std::string::npos) << row.what << ": " << r.err;
    // The members before it are unpacked, as the installer does; nothing
    // else is written anywhere.
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"bad.arc", "box", "box/out", "box/out/FIRST.TXT"}))
        << row.what;
    EXPECT_EQ(kit({"list", (dir / "bad.arc").string()}).code, row.listed ? 0 : 1) << row.what;
  }
}

// Names that DOS does not store are refused by unpack, as DECODE refuses
// them, and marked by list; the member before each is unpacked.
TEST(kit_commands, UnpackRefusesWhatDosDoesNotStore) {
  struct Row {
    const char* what;
    std::string dir, name;
  } rows[] = {
      {"control byte", "", "A\x01.TXT"},    {"escape", "", "A\x1B[2J.TXT"}, {"DEL", "", "A\x7F.TXT"},
      {"star", "", "A*.TXT"},              {"question mark", "", "A?.TXT"}, {"quote", "", "A\".TXT"},
      {"bar", "", "A|B.TXT"},              {"less", "", "A<B.TXT"},         {"greater", "", "A>B.TXT"},
      {"leading blank", "", " LEAD.TXT"},  {"trailing blank", "", "TRAIL.TXT "}, {"two dots", "", "A.B.C"},
      {"no name before the dot", "", ".TXT"}, {"CP437 high bytes", "", "\x82T\x82.TXT"},
      {"blank in the directory", "SUB DIR", "A.TXT"}, {"high byte in the directory", "GFX\\\xE9", "A.TXT"},
  };
  const std::string good = header_bytes("", "FIRST.TXT", 0, 2, 2) + "ok";
  for (const Row& row : rows) {
    TempDir dir;
    // The header is built by hand because pack refuses such names or turns them into valid ones.
    dir.write("bad.arc", good + header_bytes(row.dir.c_str(), row.name.c_str(), 0, 1, 1) + "x");
    KitRun r = kit({"unpack", (dir / "bad.arc").string(), (dir / "out").string()});
    EXPECT_EQ(r.code, 1) << row.what;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << row.what << ": " << r.err;
    EXPECT_NE(r.err.find("DOS"), std::string::npos) << row.what << ": " << r.err;
    // For the rows with a bad directory this also shows that the path is checked before anything
    // is created: no SUB DIR, and no GFX for the valid first part of the other.
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"bad.arc", "out", "out/FIRST.TXT"})) << row.what;

    // Unlike an archive that climbs out or is cut short, this one is listed to the end: the bad
    // member gets its line with the reason, and the exit code tells of it.
    KitRun list = kit({"list", (dir / "bad.arc").string()});
    EXPECT_EQ(list.code, 1) << row.what;
    std::istringstream lines(list.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first.find("refused"), std::string::npos) << row.what << ": " << first;
    EXPECT_NE(second.find("refused: "), std::string::npos) << row.what << ": " << second;
    // Names are shown without the control codes or bytes a terminal would take.
    for (char c : list.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << row.what << ": " << int(c);
  }
}

// Names come out as DOS stores them, as DECODE writes them: in capitals, cut
// to 8.3, and an existing file found whatever its letters.
TEST(kit_commands, UnpackWritesTheNamesDosStores) {
  TempDir dir;
  dir.write("out/ReadMe.Txt", "old");
  dir.write("a.arc", header_bytes("gfx", "readme.txt", 0, 3, 3) + "one" + header_bytes("", "LONGFILENAME.TX", 0, 3, 3) +
                         "two" + header_bytes("", "README.TXT", 0, 5, 5) + "three");
  KitRun r = kit({"unpack", (dir / "a.arc").string(), (dir / "out").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The old file keeps its host spelling ReadMe.Txt and takes the new contents; no README.TXT
  // appears next to it. The long name is cut to eight letters here, while pack refuses to make
  // one.
  EXPECT_EQ(tree(dir / "out"), (std::vector<std::string>{"GFX", "GFX/README.TXT", "LONGFILE.TX", "ReadMe.Txt"}));
  EXPECT_EQ(dir.read("out/ReadMe.Txt"), "three");
}

// Nothing lands outside the destination, whatever links it holds: links to
// directories outside, at any depth, links to files outside, dangling ones.
// A link that stays inside is followed, as DOS follows it.
TEST(kit_commands, UnpackStaysInsideTheDestination) {
  // A name on the host's /tmp that a link to the root would reach.
  const std::string stray = "K" + std::to_string(1000000 + getpid() % 9000000) + ".TXT";
  struct Row {
    const char* what;
    const char* link;    // below out/
    std::string target;  // the link's target; "@" stands for the directory outside
    std::string member;  // directory\name
    bool inside;         // written, inside the destination
  } rows[] = {
      {"directory outside", "LINK", "@", "LINK\\EVIL.TXT", false},
      {"two levels up", "UP", "../..", "UP\\EVIL.TXT", false},
      {"the root", "ROOTLNK", "/", "ROOTLNK\\tmp\\" + stray, false},
      {"deeper down", "GFX/LNK", "@", "GFX\\LNK\\EVIL.TXT", false},
      {"file outside", "F.TXT", "@/TARGET.TXT", "F.TXT", false},
      {"dangling, outside", "NEW.TXT", "@/NEW.TXT", "NEW.TXT", false},
      {"directory inside", "ALIAS", "REAL", "ALIAS\\IN.TXT", true},
  };
  for (const Row& row : rows) {
    TempDir dir;
    dir.write("box/outside/TARGET.TXT", "target");
    fs::create_directories(dir / "box/out/REAL");
    fs::create_directories((dir / "box/out" / row.link).parent_path());
    // The temporary path is known only at run time, hence the "@". Other targets are used as they
    // are: "../.." counts from box/out and reaches the temporary directory itself, which is why
    // EVIL.TXT is looked for there further down.
    std::string target = row.target[0] == '@' ? (dir / "box/outside").string() + row.target.substr(1) : row.target;
    fs::create_symlink(target, dir / "box/out" / row.link);
    const size_t cut = row.member.rfind('\\');
    const std::string mdir = cut == std::string::npos ? "" : row.member.substr(0, cut);
    const std::string mname = row.member.substr(cut == std::string::npos ? 0 : cut + 1);
    dir.write("a.arc", header_bytes("", "FIRST.TXT", 0, 2, 2) + "ok" +
                           header_bytes(mdir.c_str(), mname.c_str(), 0, 4, 4) + "evil");
    KitRun r = kit({"unpack", (dir / "a.arc").string(), (dir / "box/out").string()});
    EXPECT_EQ(dir.read("box/out/FIRST.TXT"), "ok") << row.what;
    // A refusal may not remove the link or put a regular file in its place, and a link that is
    // followed has to survive as well.
    EXPECT_TRUE(fs::is_symlink(dir / "box/out" / row.link)) << row.what;
    std::vector<std::string> outside = tree(dir / "box/outside");
    EXPECT_EQ(outside, std::vector<std::string>{"TARGET.TXT"}) << row.what;
    EXPECT_EQ(dir.read("box/outside/TARGET.TXT"), "target") << row.what;
    EXPECT_FALSE(fs::exists(dir / "EVIL.TXT")) << row.what;
    // Removed at once if it is there, so that a failure leaves nothing on the host and is not
    // reported again for the rows that follow.
    if (fs::exists("/tmp/" + stray)) {
      ADD_FAILURE() << row.what << ": wrote /tmp/" << stray;
      fs::remove("/tmp/" + stray);
    }
    if (row.inside) {
      EXPECT_EQ(r.code, 0) << row.what << ": " << r.err;
      EXPECT_EQ(dir.read("box/out/REAL/IN.TXT"), "evil") << row.what;
    } else {
      EXPECT_EQ(r.code, 1) << row.what;
      EXPECT_NE(r.err.find("a.arc"), std::string::npos) << row.what << ": " << r.err;
    }
  }
}

// A read-only file is refused, as DECODE refuses it, also for root.
TEST(kit_commands, UnpackRefusesToReplaceAReadOnlyFile) {
  // Once with the exact name and once with one found only by ignoring case: the second lookup has
  // to lead to the same check.
  for (const char* host_name : {"README.TXT", "readme.txt"}) {
    TempDir dir;
    dir.write(std::string("out/") + host_name, "old");
    // Permission bits do not stop root from writing, so opening the file would succeed there; only
    // a look at the mode itself can refuse it.
    fs::permissions(dir / "out" / host_name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    dir.write("a.arc", header_bytes("", "README.TXT", 0, 3, 3) + "new");
    KitRun r = kit({"unpack", (dir / "a.arc").string(), (dir / "out").string()});
    EXPECT_EQ(r.code, 1) << host_name;
    // The message gives the name from the archive, also where the file on the host is readme.txt.
    EXPECT_NE(r.err.find("README.TXT"), std::string::npos) << host_name << ": " << r.err;
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << host_name << ": " << r.err;
    EXPECT_EQ(dir.read(std::string("out/") + host_name), "old") << host_name;
    EXPECT_EQ(fs::status(dir / "out" / host_name).permissions() & fs::perms::owner_write, fs::perms::none)
        << host_name;
    // Neither a temporary file nor a second README.TXT beside the small-letter one may remain.
    EXPECT_EQ(tree(dir / "out"), std::vector<std::string>{host_name});
  }
}

}  // namespace
