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
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string member(const char* dir, const char* name, const std::string& body) {
  ArchiveEntryHeader h;
  h.stored_size = static_cast<uint32_t>(body.size());
  std::strcpy(h.directory, dir);
  std::strcpy(h.file_name, name);
  uint8_t raw[kArchiveHeaderSize];
  serialize_archive_header(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + body;
}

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
  auto in = archive(member("GFX", "ONE.DAT", "one") + member("GFX", "TWO.DAT", "two"));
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
  auto in = archive(member("GFX", "ONE.DAT", std::string(70000, 'x')) + member("GFX", "TWO.DAT", "two"));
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
