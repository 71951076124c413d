/*
 * Converts member headers between their 58 stored bytes and `ArchiveEntryHeader`, and decides
 * whether a member may be unpacked. Parsing copies the fields without judging them, so a header
 * read from an archive has to pass `check_member` before its sizes or names are used. Only then
 * does `member_path` join its directory and name. The functions share no state.
 */
#include "format/archive.h"

#include <cstring>
#include <string_view>

#include "format/bytes.h"
#include "format/lzss.h"
#include "platform/dos/names.h"

namespace {

// The text of a field up to its NUL; false when the field holds none.
bool field_text(const char* field, size_t size, std::string_view& text) {
  // The search is bounded because a stored field may have no NUL. The view points into the
  // header's own array and is valid only as long as the header is.
  const void* nul = std::memchr(field, '\0', size);
  if (!nul) return false;
  text = std::string_view(field, static_cast<size_t>(static_cast<const char*>(nul) - field));
  return true;
}

}  // namespace

// The caller must supply all 58 bytes; the last field ends at 42 + 16. Fields are read by offset
// because the stored layout has no padding. Size bytes 00 10 00 00 give 4,096.
ArchiveEntryHeader parse_archive_header(const uint8_t* bytes) {
  ArchiveEntryHeader h;
  h.reserved = bytes[0];
  h.flags = bytes[1];
  h.stored_size = load_le32(bytes + 2);
  h.expanded_size = load_le32(bytes + 6);
  std::memcpy(h.directory, bytes + 10, kArchiveDirectorySize);
  std::memcpy(h.file_name, bytes + 42, kArchiveNameSize);
  return h;
}

// The text fields are written at full width, including what follows the NUL, so a parsed header is
// written back byte for byte.
void serialize_archive_header(const ArchiveEntryHeader& h, uint8_t* bytes) {
  bytes[0] = h.reserved;
  bytes[1] = h.flags;
  store_le32(bytes + 2, h.stored_size);
  store_le32(bytes + 6, h.expanded_size);
  std::memcpy(bytes + 10, h.directory, kArchiveDirectorySize);
  std::memcpy(bytes + 42, h.file_name, kArchiveNameSize);
}

// Gives the first fault found, and the order matters: the text tests need both fields terminated,
// and the size tests apply only to compressed members.
MemberFault check_member(const ArchiveEntryHeader& h) {
  std::string_view dir, name;
  if (!field_text(h.directory, kArchiveDirectorySize, dir)) return MemberFault::directory_unterminated;
  if (!field_text(h.file_name, kArchiveNameSize, name)) return MemberFault::name_unterminated;
  if (name.empty()) return MemberFault::name_empty;
  // No DOS name holds two dots or a colon, so any such text is refused.
  if (dir.find("..") != dir.npos || name.find("..") != name.npos) return MemberFault::parent_step;
  if (dir.find(':') != dir.npos || name.find(':') != name.npos) return MemberFault::drive;
  // An empty directory is valid and means the destination root; the test also keeps `front()` off
  // an empty view.
  if (!dir.empty() && dos::is_separator(dir.front())) return MemberFault::rooted;
  if (name.find_first_of(dos::kSeparators) != name.npos) return MemberFault::name_separator;
  // A "." level is let through, since it stays in place. Any other level must be a name DOS
  // stores, so "DATA\A.B.C" is refused for its second level.
  for (std::string_view level : dos::components(dir))
    if (level != "." && dos::dos_name(level).empty()) return MemberFault::directory_not_dos;
  if (dos::dos_name(name).empty()) return MemberFault::name_not_dos;
  // The sum is 64-bit because 4,294,967,295 + 4,096 would wrap to 4,095 in 32 bits. The limit also
  // keeps `in_place_body_offset` from going below zero: with 100 expanded bytes, 4,196 stored ones
  // give offset 0 and 4,197 are refused.
  if (h.compressed() && uint64_t{h.stored_size} > uint64_t{h.expanded_size} + kInPlaceSlack)
    return MemberFault::stored_too_large;
  // A stream that merely ends short is padded to its size; a size that no
  // stream of this length reaches is a damaged header, not a short stream.
  if (h.compressed() && !lzss_can_expand_to(h.stored_size, h.expanded_size))
    return MemberFault::expansion_unreachable;
  return MemberFault::none;
}

const char* member_fault_text(MemberFault fault) {
  switch (fault) {
    case MemberFault::none: return "valid";
    case MemberFault::directory_unterminated: return "directory field without an end";
    case MemberFault::name_unterminated: return "name field without an end";
    case MemberFault::name_empty: return "empty name";
    case MemberFault::parent_step: return "path climbs with \"..\"";
    case MemberFault::drive: return "path names a drive";
    case MemberFault::rooted: return "directory starts at the root";
    case MemberFault::name_separator: return "name holds a separator";
    case MemberFault::directory_not_dos: return "directory holds a name that DOS does not store";
    case MemberFault::name_not_dos: return "name is not one that DOS stores";
    case MemberFault::stored_too_large: return "compressed body larger than its expansion block";
    case MemberFault::expansion_unreachable: return "expanded size beyond what any stream of its size gives";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown fault";
}

// "DATA" and "A.TXT" give "DATA\A.TXT", an empty directory gives just "A.TXT", and "DATA/" keeps
// its own slash.
std::string member_path(const ArchiveEntryHeader& h) {
  std::string dir(h.directory, strnlen(h.directory, kArchiveDirectorySize));
  std::string name(h.file_name, strnlen(h.file_name, kArchiveNameSize));
  if (!dir.empty() && !dos::is_separator(dir.back())) dir += '\\';
  return dir + name;
}
