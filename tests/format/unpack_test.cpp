// The member unpacker that DECODE and `kit unpack` share, on a drive mapped
// to a temporary directory.
#include "format/unpack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "archive_bytes.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Counts the polls and names the outputs.
class Recorder final : public UnpackPolls {
 public:
  bool stop() override {
    ++stops;
    if (before_stop) before_stop();
    return false;
  }
  void writing(const std::string& path) override { paths.push_back(path); }
  int stops = 0;
  std::vector<std::string> paths;
  std::function<void()> before_stop;
};

class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "dest");
    fs::create_directories(dir / "outside");
    dos::configure_drives({{'C', (dir / "dest").string()}}, 'C');
  }
  void TearDown() override { EXPECT_EQ(dos::pool_in_use(), 0u); }

  // The archive, opened from the host.
  std::unique_ptr<dos::Stream> archive(const std::string& bytes) {
    dir.write("a.arc", bytes);
    return dos::Stream::open_host_file((dir / "a.arc").string());
  }

  TempDir dir;
};

// Each member finds its way anew: a link that appears in the destination
// after one member and before the next is not followed out of it.
TEST_F(Unpack, LinkPlantedBetweenTwoMembers) {
  auto in = archive(stored_member("GFX", "ONE.DAT", "one") + stored_member("GFX", "TWO.DAT", "two"));
  ASSERT_NE(in, nullptr);
  Recorder polls;
  UnpackedMember first = unpack_member(*in, "C:\\", polls);
  ASSERT_EQ(first.status, UnpackStatus::written);
  EXPECT_EQ(dir.read("dest/GFX/ONE.DAT"), "one");

  fs::rename(dir / "dest/GFX", dir / "dest/OLD");
  fs::create_directory_symlink(dir / "outside", dir / "dest/GFX");
  UnpackedMember second = unpack_member(*in, "C:\\", polls);
  EXPECT_EQ(second.status, UnpackStatus::no_output);
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  EXPECT_EQ(polls.paths, (std::vector<std::string>{"C:\\GFX\\ONE.DAT", "C:\\GFX\\TWO.DAT"}));
}

// The same, planted while a member is being written: the next member is
// refused, the one being written is not moved.
TEST_F(Unpack, LinkPlantedWhileAMemberIsWritten) {
  auto in = archive(stored_member("GFX", "ONE.DAT", std::string(70000, 'x')) + stored_member("GFX", "TWO.DAT", "two"));
  Recorder polls;
  polls.before_stop = [&] {
    if (polls.stops != 2) return;
    fs::rename(dir / "dest/GFX", dir / "dest/OLD");
    fs::create_directory_symlink(dir / "outside", dir / "dest/GFX");
  };
  EXPECT_EQ(unpack_member(*in, "C:\\", polls).status, UnpackStatus::written);
  EXPECT_EQ(fs::file_size(dir / "dest/OLD/ONE.DAT"), 70000u);
  EXPECT_EQ(unpack_member(*in, "C:\\", polls).status, UnpackStatus::no_output);
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

}  // namespace

namespace {

// Stops at its `at`-th poll (from 1), after counting it.
class StopAt final : public UnpackPolls {
 public:
  explicit StopAt(int at) : at_(at) {}
  bool stop() override { return ++stops == at_; }
  void writing(const std::string&) override {}
  int stops = 0;

 private:
  int at_;
};

// "ab" and then groups of 16 matches of 66 at distance 2: 1056 bytes for
// each 34 of stream; the end token after `groups` of them.
std::string runs_member(int groups, uint32_t& expanded) {
  std::string body("\x00\xC0" "ab", 4);
  for (int i = 0; i < 14; ++i) body += "\x01\xFC";
  for (int g = 0; g < groups; ++g) {
    body += std::string(2, '\0');
    for (int i = 0; i < 16; ++i) body += "\x01\xFC";
  }
  body += std::string(4, '\0');
  expanded = 2 + 14 * 66 + static_cast<uint32_t>(groups) * 16 * 66;
  ArchiveEntryHeader h;
  h.flags = kArchiveCompressed;
  h.stored_size = static_cast<uint32_t>(body.size());
  h.expanded_size = expanded;
  std::strcpy(h.file_name, "RUNS.DAT");
  uint8_t raw[kArchiveHeaderSize];
  serialize_archive_header(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + body;
}

}  // namespace

// A compressed member larger than the window: its body is read and its
// output written in chunks of 65,000 with a poll before each, as many as
// before; once the window is full they take turns, so a stop while the body
// is read leaves the output as far as it got, in whole chunks.
TEST_F(Unpack, LargeCompressedMemberTakesTurnsReadingAndWriting) {
  uint32_t expanded = 0;
  const std::string bytes = runs_member(3000, expanded);
  const uint32_t stored = static_cast<uint32_t>(bytes.size() - kArchiveHeaderSize);
  ASSERT_GT(stored, 65000u) << "the body must take two reads";
  const int reads = static_cast<int>((stored + 64999) / 65000), writes = static_cast<int>((expanded + 64999) / 65000);
  {
    StopAt never(0);
    auto in = archive(bytes);
    const UnpackedMember m = unpack_member(*in, "C:\\", never);
    ASSERT_EQ(m.status, UnpackStatus::written);
    EXPECT_TRUE(body_whole(m));
    EXPECT_EQ(never.stops, reads + writes);
    EXPECT_EQ(fs::file_size(dir / "dest/RUNS.DAT"), expanded);
  }
  // Stopped at each poll: the output grows by whole chunks, and it has some
  // before the last read.
  uintmax_t last = 0;
  bool written_before_last_read = false;
  for (int at = 1; at <= reads + writes; ++at) {
    SCOPED_TRACE(at);
    StopAt polls(at);
    auto in = archive(bytes);
    const UnpackedMember m = unpack_member(*in, "C:\\", polls);
    ASSERT_EQ(m.status, UnpackStatus::stopped);
    const uintmax_t size = fs::file_size(dir / "dest/RUNS.DAT");
    EXPECT_EQ(size % 65000, 0u);
    EXPECT_GE(size, last);
    last = size;
    if (size > 0 && in->tell() < static_cast<int64_t>(bytes.size())) written_before_last_read = true;
  }
  EXPECT_TRUE(written_before_last_read);
}
