/*
 * Checks how a member header turns into bytes and back, and which headers are accepted as members.
 * A small helper builds the headers; one test serialises such a header, looks at fixed byte
 * positions and parses it again, the other runs a table of headers through check_member. A header
 * goes on to member_path only when its row expects no fault, so the path column counts for those
 * rows alone.
 */
#include "format/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The defaults, an uncompressed body of 10 bytes, break no size rule, so a row about names fails
// or passes by its names alone.
ArchiveEntryHeader member(const char* dir, const char* name, bool compressed = false, uint32_t stored = 10,
                          uint32_t expanded = 10) {
  ArchiveEntryHeader h;
  h.flags = compressed ? kArchiveCompressed : 0;
  h.stored_size = stored;
  h.expanded_size = expanded;
  // strncpy fills the rest of the field with zeros but adds no NUL to a text as long as the field,
  // so 31 characters are the most that stay terminated in the 32-byte directory.
  std::strncpy(h.directory, dir, sizeof h.directory);
  std::strncpy(h.file_name, name, sizeof h.file_name);
  return h;
}

TEST(stream_archive, HeaderBytes) {
  // Each size has four different bytes, so a wrong byte order shows: 0x01020304 must be written as
  // 04 03 02 01.
  ArchiveEntryHeader h = member("GFX\\TILES", "A.DAT", true, 0x01020304, 0xA0B0C0D0);
  h.reserved = 0x5A;
  uint8_t bytes[kArchiveHeaderSize];
  // The fill is not zero, so a padding byte that the serialiser leaves unwritten cannot pass the
  // checks for 0.
  std::memset(bytes, 0xCC, sizeof bytes);
  serialize_archive_header(h, bytes);
  const uint8_t head[] = {0x5A, 0x80, 0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 10), "GFX\\TILES");
  // The directory takes bytes 10 to 41, so this is its last byte; the name starts at 42 and ends
  // at 57.
  EXPECT_EQ(bytes[10 + 31], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 42), "A.DAT");
  EXPECT_EQ(bytes[57], 0);

  ArchiveEntryHeader back = parse_archive_header(bytes);
  EXPECT_EQ(back.reserved, 0x5A);
  EXPECT_TRUE(back.compressed());
  EXPECT_EQ(back.stored_size, 0x01020304u);
  EXPECT_EQ(back.expanded_size, 0xA0B0C0D0u);
  EXPECT_EQ(std::memcmp(back.directory, h.directory, kArchiveDirectorySize), 0);
  EXPECT_EQ(std::memcmp(back.file_name, h.file_name, kArchiveNameSize), 0);
  // Only bit 7 marks a compressed body.
  bytes[1] = 0x7F;
  // 0x7F sets the seven other bits, so a test for a nonzero flag byte would fail here.
  EXPECT_FALSE(parse_archive_header(bytes).compressed());
}

TEST(stream_archive, MemberRules) {
  ArchiveEntryHeader full_dir = member("", "A.DAT");
  // Overwrites the zeros from member(), leaving no NUL in the whole field.
  std::memset(full_dir.directory, 'D', sizeof full_dir.directory);
  ArchiveEntryHeader full_name = member("", "");
  std::memset(full_name.file_name, 'N', sizeof full_name.file_name);
  // The row "limit without wrap" needs sums wider than 32 bits: 4096 + 0xFFFFFFFF would wrap to
  // 4095, and 33 * 0x7FFFFFF to 134217695, and either would refuse a valid member.
  struct Row {
    const char* what;
    ArchiveEntryHeader header;
    MemberFault fault;
    const char* path;  // for valid members
  } rows[] = {
      {"no directory", member("", "README.TXT"), MemberFault::none, "README.TXT"},
      {"two levels", member("GFX\\TILES", "A.DAT"), MemberFault::none, "GFX\\TILES\\A.DAT"},
      {"trailing backslash", member("GFX\\", "A.DAT"), MemberFault::none, "GFX\\A.DAT"},
      {"one dot is a name", member("GFX\\.", "A.DAT"), MemberFault::none, "GFX\\.\\A.DAT"},
      {"31 characters", member("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCD", "A"), MemberFault::none,
       "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCD\\A"},
      {"directory without NUL", full_dir, MemberFault::directory_unterminated, ""},
      {"name without NUL", full_name, MemberFault::name_unterminated, ""},
      {"empty name", member("GFX", ""), MemberFault::name_empty, ""},
      {"parent directory", member("..", "A.DAT"), MemberFault::parent_step, ""},
      {"parent inside", member("GFX\\..\\..", "A.DAT"), MemberFault::parent_step, ""},
      {"parent name", member("GFX", ".."), MemberFault::parent_step, ""},
      {"drive directory", member("C:", "A.DAT"), MemberFault::drive, ""},
      {"drive in the name", member("", "C:A.DAT"), MemberFault::drive, ""},
      {"leading backslash", member("\\DOS", "A.DAT"), MemberFault::rooted, ""},
      {"leading slash", member("/etc", "A.DAT"), MemberFault::rooted, ""},
      {"backslash in the name", member("", "GFX\\A.DAT"), MemberFault::name_separator, ""},
      {"slash in the name", member("", "GFX/A.DAT"), MemberFault::name_separator, ""},
      {"stored at the limit", member("", "A", true, 4096 + 100, 100), MemberFault::none, "A"},
      {"stored past the limit", member("", "A", true, 4096 + 101, 100), MemberFault::stored_too_large, ""},
      {"limit without wrap", member("", "A", true, 0x7FFFFFF, 0xFFFFFFFF), MemberFault::none, "A"},
      // 33 bytes for each byte of stream at most: 66 for a 2-byte match word.
      {"expansion a stream could reach", member("", "A", true, 100, 3300), MemberFault::none, "A"},
      {"expansion no stream reaches", member("", "A", true, 100, 3301), MemberFault::expansion_unreachable, ""},
      {"empty stream announcing 4 GiB", member("", "A", true, 0, 0xFFFFF000), MemberFault::expansion_unreachable,
       ""},
      {"stored member, expanded size not read", member("", "A", false, 0, 0xFFFFFFFF), MemberFault::none, "A"},
      {"stored member of any size", member("", "A", false, 0xFFFFFFFF, 0), MemberFault::none, "A"},
  };
  for (const Row& row : rows) {
    // Comparing the texts makes a failed row print the fault in words.
    EXPECT_EQ(member_fault_text(check_member(row.header)), std::string(member_fault_text(row.fault))) << row.what;
    if (row.fault == MemberFault::none) {
      EXPECT_EQ(member_path(row.header), row.path) << row.what;
    }
  }
}

}  // namespace
