// The archive: members from offset 0 to the end of the file, each a 58-byte
// header and `stored_size` bytes of body, stored as is or as a compressed
// stream. Little-endian. The unpacker (DECODE) and the kit tool share these
// rules, so that a member the tool accepts is one the installer unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kArchiveHeaderSize = 58;
constexpr size_t kArchiveDirectorySize = 32;  // NUL included
constexpr size_t kArchiveNameSize = 16;       // NUL included
constexpr uint8_t kArchiveCompressed = 0x80;  // flags bit 7
// A compressed member is expanded in one block of expanded_size + 4096 bytes,
// its body read to the top of the block and the output written from byte 0.
constexpr uint32_t kInPlaceSlack = 4096;

struct ArchiveEntryHeader {
  uint8_t reserved = 0;
  uint8_t flags = 0;
  uint32_t stored_size = 0;
  uint32_t expanded_size = 0;  // read only for compressed members
  char directory[kArchiveDirectorySize] = {};
  char file_name[kArchiveNameSize] = {};

  bool compressed() const { return (flags & kArchiveCompressed) != 0; }
};

// Offsets: 0 reserved, 1 flags, 2 stored_size, 6 expanded_size, 10 directory,
// 42 file_name.
ArchiveEntryHeader parse_archive_header(const uint8_t* bytes);  // kArchiveHeaderSize bytes
void serialize_archive_header(const ArchiveEntryHeader& header, uint8_t* bytes);

// Why a member is refused. A member may name no place outside the
// destination root and only names that DOS stores (dos::dos_name, the rule
// the DOS layer creates by: "readme.txt" is README.TXT, "A.B.C" is none); a
// compressed one must fit its in-place block, and its expanded size must be
// one that a stream of its stored size can reach.
enum class MemberFault {
  none,
  directory_unterminated,  // no NUL within the 32-byte field
  name_unterminated,       // no NUL within the 16-byte field
  name_empty,
  parent_step,             // ".." in the directory or the name
  drive,                   // a colon: "X:" in the directory or the name
  rooted,                  // the directory begins with a backslash or slash
  name_separator,          // a backslash or slash in the name
  directory_not_dos,       // a level of the directory that DOS would not store
  name_not_dos,            // a name that DOS would not store
  stored_too_large,        // compressed, stored_size > expanded_size + 4096
  expansion_unreachable,   // compressed, more than any stream of stored_size gives
};

MemberFault check_member(const ArchiveEntryHeader& header);
const char* member_fault_text(MemberFault fault);

// The member's path below the destination root: the directory, a backslash
// unless it is empty or ends in one, the name. Only for a checked member.
std::string member_path(const ArchiveEntryHeader& header);

// Where a compressed member's body goes in its in-place block of
// expanded_size + kInPlaceSlack bytes: so that it ends at the top.
inline uint64_t in_place_body_offset(const ArchiveEntryHeader& header) {
  return uint64_t{header.expanded_size} + kInPlaceSlack - header.stored_size;
}
