// Archive bytes written by hand, for tests that build members the packer
// would never make.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/archive.h"

// One member header; a name longer than its field is cut, without its NUL.
inline std::string header_bytes(const char* dir, const char* name, uint8_t flags, uint32_t stored,
                                uint32_t expanded) {
  ArchiveEntryHeader h;
  h.flags = flags;
  h.stored_size = stored;
  h.expanded_size = expanded;
  std::memcpy(h.directory, dir, std::min(std::strlen(dir), sizeof h.directory));
  std::memcpy(h.file_name, name, std::min(std::strlen(name), sizeof h.file_name));
  uint8_t bytes[kArchiveHeaderSize];
  serialize_archive_header(h, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

// A stored member: its header and its body.
inline std::string stored_member(const char* dir, const char* name, const std::string& body) {
  return header_bytes(dir, name, 0, static_cast<uint32_t>(body.size()), 0) + body;
}
