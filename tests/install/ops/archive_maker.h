// Data for the tests: sample bytes, and archives of stored members and of
// compressed members made by a small greedy encoder (literals and matches at
// distances 2 to 1024).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/archive.h"

// Bytes that compress somewhat, the same for a given size and seed.
inline std::string sample_bytes(size_t size, unsigned seed = 1) {
  static const char* const words[] = {"dragon ", "castle ", "sword ", "\x01\x02\x03", "miralune ", "\xFF\xFE", "quest "};
  std::string out;
  uint32_t state = seed * 2654435761u + 1;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    out += words[(state >> 16) % 7];
    if ((state >> 8) % 5 == 0) out += static_cast<char>(state >> 24);
  }
  // The last word or random byte may run past the size asked for, so the surplus is cut.
  out.resize(size);
  return out;
}

// Low byte first. It overwrites and never grows the string, so callers append two placeholder
// bytes beforehand.
inline void put16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

// The compressed stream of `data`, end token included.
inline std::string compress(const std::string& data) {
  std::string out;
  size_t flag_at = 0;
  int tokens = 16;
  uint16_t flags = 0;
  // Starts a group when 16 tokens are used: the finished flag word is filled in and room for the
  // next reserved ahead of its tokens. Call it before appending the token's own bytes.
  auto token = [&](bool literal) {
    if (tokens == 16) {
      if (!out.empty()) put16(out, flag_at, flags);
      flag_at = out.size();
      out += std::string(2, '\0');
      tokens = 0;
      flags = 0;
    }
    // The first token of a group takes the top bit; a set bit means a literal.
    if (literal) flags = static_cast<uint16_t>(flags | 0x8000 >> tokens);
    ++tokens;
  };
  auto hash = [&](size_t i) {
    return (static_cast<uint8_t>(data[i]) * 33u * 33u + static_cast<uint8_t>(data[i + 1]) * 33u +
            static_cast<uint8_t>(data[i + 2])) & 0xFFF;
  };
  std::vector<long> last(0x1000, -1);
  for (size_t i = 0; i < data.size();) {
    size_t length = 0, distance = 0;
    if (i + 3 <= data.size()) {
      // Read the earlier position before replacing it with this one. A hash collision does no
      // harm, as the bytes are compared below.
      const long at = last[hash(i)];
      last[hash(i)] = static_cast<long>(i);
      const size_t back = at >= 0 ? i - static_cast<size_t>(at) : 0;
      // Distance 1 is left out because length 3 at distance 1 would encode as 0, the end token. A
      // match may overlap itself: "ababab" gives two literals, then length 4 at distance 2.
      if (back >= 2 && back <= 1024) {
        while (length < 66 && i + length < data.size() && data[i - back + length] == data[i + length]) ++length;
        distance = back;
      }
    }
    if (length >= 3) {
      token(false);
      out += std::string(2, '\0');
      // Six bits of length above ten of distance, hence the limits 66 and 1024. Length 4 at
      // distance 2 gives 0x0401.
      put16(out, out.size() - 2, static_cast<uint16_t>((length - 3) << 10 | (distance - 1)));
      i += length;
    } else {
      token(true);
      out += data[i++];
    }
  }
  // Empty data also gets its flag word here, so it becomes four zero bytes.
  token(false);
  out += std::string(2, '\0');  // the end token
  put16(out, flag_at, flags);
  return out;
}

struct Member {
  std::string directory;
  std::string name;
  std::string data;
  bool compressed = false;
};

// `body` must be the bytes that will be stored, already compressed if the member says so.
inline ArchiveEntryHeader header_for(const Member& m, const std::string& body) {
  ArchiveEntryHeader h;
  h.flags = m.compressed ? kArchiveCompressed : 0;
  h.stored_size = static_cast<uint32_t>(body.size());
  h.expanded_size = static_cast<uint32_t>(m.data.size());
  std::strncpy(h.directory, m.directory.c_str(), kArchiveDirectorySize - 1);
  std::strncpy(h.file_name, m.name.c_str(), kArchiveNameSize - 1);
  return h;
}

// One member as it stands in an archive: its header, then its body.
inline std::string packed(const ArchiveEntryHeader& h, const std::string& body) {
  uint8_t raw[kArchiveHeaderSize];
  serialize_archive_header(h, raw);
  return std::string(reinterpret_cast<const char*>(raw), sizeof raw) + body;
}

inline std::string packed(const Member& m) {
  const std::string body = m.compressed ? compress(m.data) : m.data;
  return packed(header_for(m, body), body);
}

// Members follow one another in the order given, with nothing between or after them.
inline std::string archive_of(const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) out += packed(m);
  return out;
}
