/*
 * Tests the file helpers of the kit tool on real files in a fresh temporary directory. A checked
 * output file goes through open, then writes and cuts, then commit, which asks the check given to
 * open for its verdict before the target changes. The other tests cover nameless temporary files,
 * page-aligned buffers and an input file that notices changes. Failures come back as false or a
 * descriptor of -1, with the reason in the caller's error string.
 */
#include "tools/kit/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Takes note of what it was shown and answers with a verdict set beforehand.
struct Seen : OutputCheck {
  // An empty answer lets the commit through; other text makes it fail and turns up in the error.
  std::string bytes_seen, answer;
  void bytes(const uint8_t* data, size_t n) override { bytes_seen.append(reinterpret_cast<const char*>(data), n); }
  std::string verdict() override { return answer; }
};

// Sorted because directory_iterator promises no order. Dot files are listed too, so a leftover
// temporary file would show.
std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool put(CheckedFile& f, const std::string& s, std::string& error) {
  return f.write(reinterpret_cast<const uint8_t*>(s.data()), s.size(), error);
}

TEST(kit_files, CheckedFileReplacesOnlyWhenWholeAndChecked) {
  TempDir dir;
  dir.write("out", "old contents");
  // Larger than the write buffer, so that some goes out before the commit.
  const std::string big(3 << 20, 'x');
  struct Row {
    const char* what;
    std::string answer;
    bool replaced;
  } rows[] = {{"a check that passes", "", true}, {"a check that fails", "wrong bytes", false}};
  for (const Row& row : rows) {
    // Written anew for each row, since the passing row replaces it.
    dir.write("out", "old contents");
    Seen check;
    check.answer = row.answer;
    CheckedFile f;
    std::string error;
    ASSERT_TRUE(f.open(dir / "out", check, error)) << error;
    ASSERT_TRUE(put(f, "head:", error) && put(f, big, error)) << error;
    EXPECT_EQ(f.size(), 5 + big.size());
    EXPECT_EQ(dir.read("out"), "old contents") << row.what << ": nothing lands before the commit";
    EXPECT_EQ(f.commit(error), row.replaced) << row.what;
    EXPECT_EQ(check.bytes_seen, "head:" + big) << row.what << ": the check saw every byte";
    EXPECT_EQ(dir.read("out"), row.replaced ? "head:" + big : "old contents") << row.what;
    if (!row.replaced) {
      EXPECT_NE(error.find("wrong bytes"), std::string::npos) << error;
    }
    // The CheckedFile is still alive here, so commit itself, passed or failed, must have tidied
    // up, not the destructor.
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"out"}) << row.what << ": no temporary file stays";
  }
}

TEST(kit_files, CheckedFileCutAndAbandon) {
  TempDir dir;
  Seen check;
  std::string error;
  {
    CheckedFile f;
    ASSERT_TRUE(f.open(dir / "new", check, error));
    const std::string first(2 << 20, 'a');
    // A cut inside what went out already and a cut inside the buffer.
    ASSERT_TRUE(put(f, first, error) && f.cut(1000, error) && put(f, "bcd", error) && f.cut(1002, error) &&
                put(f, "e", error));
    ASSERT_TRUE(f.commit(error)) << error;
  }
  // The first cut leaves 1000 bytes, "bcd" makes 1003, the cut to 1002 drops the "d", and "e"
  // follows: 1000 times 'a', then "bce".
  EXPECT_EQ(dir.read("new"), std::string(1000, 'a') + "bce");
  {
    CheckedFile f;
    ASSERT_TRUE(f.open(dir / "never", check, error));
    ASSERT_TRUE(put(f, "abandoned", error));
  }  // not committed
  // The second file took its write but was destroyed without a commit, so neither its target nor a
  // temporary name may remain.
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"new"});
}

TEST(kit_files, CheckedFileRefusesWhatIsNoRegularFile) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  // The relative target is looked up from the link's own directory, so the link leads to a
  // directory.
  fs::create_symlink("sub", dir / "link");
  for (const char* name : {"sub", "link"}) {
    Seen check;
    CheckedFile f;
    std::string error;
    EXPECT_FALSE(f.open(dir / name, check, error)) << name;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  Seen check;
  CheckedFile f;
  std::string error;
  // The parent directory does not exist; open must fail without creating it, as the listing below
  // confirms.
  EXPECT_FALSE(f.open(dir / "missing" / "out", check, error));
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"link", "sub"}));
}

// A new file gets the mode of any new file: what the umask leaves of 0666.
TEST(kit_files, CheckedFileModeFollowsTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so the old value is kept to be put back.
  const mode_t before = ::umask(027);
  Seen check;
  CheckedFile f;
  std::string error;
  ASSERT_TRUE(f.open(dir / "out", check, error) && put(f, "x", error) && f.commit(error)) << error;
  ::umask(before);
  struct stat st;
  ASSERT_EQ(::stat((dir / "out").c_str(), &st), 0);
  // The mask 0777 drops the file type bits; 0666 without the bits of 027 is 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A file no one sees: nothing named appears, and what it holds reads back.
TEST(kit_files, TemporaryFilesHaveNoName) {
  TempDir dir;
  std::string error;
  {
    TemporaryFile f(dir.str(), error);
    ASSERT_GE(f.fd(), 0) << error;
    EXPECT_TRUE(fs::is_empty(dir.path()));
    const std::string data(100000, 'q');
    ASSERT_TRUE(write_at(f.fd(), data.data(), data.size(), 5000, error)) << error;
    std::string back(data.size(), '\0');
    ASSERT_TRUE(read_at(f.fd(), back.data(), back.size(), 5000, error)) << error;
    EXPECT_EQ(back, data);
    // The file ends at 5000 + 100000 = 105000, while this read would reach 150000; a partly filled
    // buffer counts as failure.
    EXPECT_FALSE(read_at(f.fd(), back.data(), back.size(), 50000, error)) << "past its end";
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  TemporaryFile none("", error);
  EXPECT_EQ(none.fd(), -1);
  TemporaryFile nowhere((dir / "missing").string(), error);
  EXPECT_EQ(nowhere.fd(), -1);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(kit_files, PageBuffersStartOnAPage) {
  // Sizes below a page, a multiple of it and a large one; size() reports what was asked for, so
  // 4095 is not rounded up.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{65536}, size_t{3} << 20}) {
    PageBuffer b(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % 4096, 0u) << size;
    EXPECT_EQ(b.size(), size);
    b.data()[size - 1] = 1;  // all of it is there
  }
}

TEST(kit_files, InputFileReadsStretchesAndSeesChanges) {
  TempDir dir;
  std::string data;
  // The pattern repeats only every 256 bytes, so a read from a slightly wrong offset would not
  // match.
  for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 7);
  dir.write("in", data);
  InputFile f;
  std::string error;
  ASSERT_TRUE(f.open(dir / "in", error)) << error;
  EXPECT_EQ(f.size(), data.size());
  std::vector<uint8_t> got(5000);
  ASSERT_TRUE(f.read(94000, got.data(), got.size(), error));
  EXPECT_EQ(std::string(got.begin(), got.end()), data.substr(94000, 5000));
  EXPECT_TRUE(f.unchanged(error));
  // The file shrinks under the reader.
  fs::resize_file(dir / "in", 50000);
  // The offset was valid at open but now lies beyond the 50000 bytes left, which is reported as a
  // change.
  EXPECT_FALSE(f.read(94000, got.data(), got.size(), error));
  EXPECT_NE(error.find("changed while it was read"), std::string::npos) << error;
  EXPECT_FALSE(f.unchanged(error));
  InputFile d;
  EXPECT_FALSE(d.open(dir.path(), error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
