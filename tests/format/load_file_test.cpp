/*
 * Loads files through a DOS drive mapped to a temporary directory and checks the contents, the
 * reported failure and the memory balance. Helpers build LZSS files by hand, so the expected text
 * does not depend on a compressor. Each test writes its files, calls the fixture's load(), and
 * then reads `failure`, which the next load overwrites. The memory test also changes the size of
 * the shared pool and puts it back at the end.
 */
#include "format/load_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "temp_dir.h"

namespace {

// Flag word E000 marks three literals, then 0C02 copies 6 bytes from distance 3, giving abcabcabc,
// and 0000 ends the stream. The literal is split because a, b and c would continue the hex escape,
// and the length is given because of the NUL bytes.
const std::string kAbcStream("\x00\xE0" "abc" "\x02\x0C" "\x00\x00", 9);

std::string lzss_file(uint32_t expanded, const std::string& stream) {
  std::string h = "LZSS";
  // The expanded size follows the signature, low byte first, which makes an 8-byte header.
  for (int i = 0; i < 4; ++i) h += static_cast<char>(expanded >> 8 * i & 0xFF);
  return h + stream;
}

// A stream that expands to `n` (5 or more) bytes xyxy...: two literals, then
// matches at distance 2; only the first flag word has literal flags.
std::string xy_stream(size_t n) {
  std::string s("\x00\xC0xy", 4);
  size_t tokens = 2;
  for (size_t left = n - 2; left > 0; ++tokens) {
    // A match covers 3 to 66 bytes, so a rest of 1 or 2 could not be written. With 67 left this
    // takes 64 and leaves 3; with 69 it takes 66.
    size_t length = left <= 66 ? left : left - 66 < 3 ? left - 3 : 66;
    // Each flag word covers 16 tokens, and the two literals already used two places. A zero word
    // marks 16 matches.
    if (tokens % 16 == 0) s += std::string(2, '\0');
    s += static_cast<char>(1);  // distance 2
    s += static_cast<char>((length - 3) << 2);
    left -= length;
  }
  // The end token needs a flag place as well, so a full group calls for one more flag word before
  // it.
  if (tokens % 16 == 0) s += std::string(2, '\0');
  return s + std::string(2, '\0');
}

std::string xy(size_t n) {
  std::string s;
  while (s.size() < n) s += "xy";
  return s.substr(0, n);
}

class stream_load_file : public ::testing::Test {
 protected:
  void SetUp() override { dos::configure_drives({{'C', dir.str()}}, 'C'); }

  // Loads C:\NAME: its contents, or "(null)"; no memory may stay held but
  // the block it returns. `failure` tells why it failed.
  std::string load(const std::string& name) {
    // A size that load_file never sets would stand out.
    uint32_t size = 0xDEADBEEF;
    uint32_t held = dos::pool_in_use();
    uint8_t* data = load_file(("C:\\" + name).c_str(), &size, &failure);
    // `failure` is reused from load to load, so a success must also reset the fault to none.
    EXPECT_EQ(data == nullptr, failure.fault != LoadFault::none) << name;
    if (!data) {
      EXPECT_EQ(dos::pool_in_use(), held) << name << ": memory kept after a failed load";
      return "(null)";
    }
    // The text is copied before the block is released.
    std::string text(reinterpret_cast<char*>(data), size);
    dos::release(data);
    EXPECT_EQ(dos::pool_in_use(), held) << name;
    return text;
  }

  TempDir dir;
  LoadFailure failure;
};

TEST_F(stream_load_file, Files) {
  const std::string big(65535, 'q');
  // An empty file must give a block of size 0, not null. The limit of 65,535 bytes holds for the
  // plain file and for the expanded size alike.
  struct Row {
    const char* what;
    std::string contents;
    std::string loaded;  // or "(null)"
    LoadFault fault = LoadFault::none;
    uint64_t size = 0;  // the size a refusal names
  } rows[] = {
      {"the 17-byte LZSS file", lzss_file(9, kAbcStream), "abcabcabc"},
      {"plain text", "LZSX not compressed", "LZSX not compressed"},
      {"signature alone, shorter than a header", "LZSS", "LZSS"},
      {"empty file", "", ""},
      {"65,535 bytes", big, big},
      {"65,536 bytes", big + "q", "(null)", LoadFault::too_long, 65536},
      {"expanding to 65,535", lzss_file(65535, xy_stream(65535)), xy(65535)},
      {"expanding to 65,536", lzss_file(65536, xy_stream(65536)), "(null)", LoadFault::expands_too_long, 65536},
      {"stream ends before the size", lzss_file(10, kAbcStream), "(null)", LoadFault::damaged},
      {"stream runs past the size", lzss_file(8, kAbcStream), "(null)", LoadFault::damaged},
      {"stream cut short", lzss_file(9, kAbcStream.substr(0, 6)), "(null)", LoadFault::damaged},
      {"match before the start", lzss_file(9, std::string("\x00\x00\x02\x00", 4)), "(null)", LoadFault::damaged},
  };
  for (const Row& row : rows) {
    dir.write("FILE.S", row.contents);
    EXPECT_EQ(load("FILE.S"), row.loaded) << row.what;
    EXPECT_EQ(failure.fault, row.fault) << row.what;
    EXPECT_EQ(failure.size, row.size) << row.what;
  }
}

TEST_F(stream_load_file, ReadOnlyAndMissing) {
  auto path = dir.write("RO.S", lzss_file(9, kAbcStream));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(load("RO.S"), "abcabcabc");
  EXPECT_EQ(load("NONE.S"), "(null)");
  EXPECT_EQ(failure.fault, LoadFault::cannot_open);
  EXPECT_EQ(failure.error, dos::Error::file_not_found);
  // A missing directory is told apart from a missing file.
  EXPECT_EQ(load("NODIR\\NONE.S"), "(null)");
  EXPECT_EQ(failure.error, dos::Error::path_not_found);
}

TEST_F(stream_load_file, OutOfMemory) {
  dir.write("PLAIN.S", "plain");
  dir.write("PACKED.S", lzss_file(9, kAbcStream));
  uint32_t saved = dos::pool_size();
  // Room for the 17-byte file (2 paragraphs) but not for its expansion too.
  dos::set_pool_size(dos::pool_in_use() + 2);
  EXPECT_EQ(load("PACKED.S"), "(null)");
  EXPECT_EQ(failure.fault, LoadFault::no_memory);
  // Loading in the same small pool also shows that the failed load gave its memory back.
  EXPECT_EQ(load("PLAIN.S"), "plain");
  // Now the pool has no free paragraph, so even 5 bytes do not fit.
  dos::set_pool_size(dos::pool_in_use());
  EXPECT_EQ(load("PLAIN.S"), "(null)");
  EXPECT_EQ(failure.fault, LoadFault::no_memory);
  dos::set_pool_size(saved);
}

}  // namespace
