// The compressed stream: groups of one 16-bit flag word (bit 15 first) and up
// to 16 tokens; flag 1 a literal byte, flag 0 a 16-bit match word W with
// length - 3 in bits 15-10 and distance - 1 in bits 9-0; W = 0 ends the
// stream. Little-endian. Lengths 3 to 66, distances 2 to 1024: a match copies
// only bytes already written, and the pair copy at distance 1 would read the
// byte it is about to write. An LZSS file is "LZSS", the expanded size (32
// bits), a stream.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t kLzssSignature[4] = {'L', 'Z', 'S', 'S'};
constexpr size_t kLzssHeaderSize = 8;
constexpr int kLzssMinMatch = 3;
constexpr int kLzssMaxMatch = 66;
constexpr int kLzssMinDistance = 2;
constexpr int kLzssWindow = 1024;
constexpr unsigned kLzssLengthShift = 10;    // a match word: length - 3 above,
constexpr unsigned kLzssDistanceMask = 0x3FF;  // distance - 1 in the low ten bits
constexpr uint16_t kLzssEndToken = 0;

struct LzssMatch {
  size_t length, distance;
};

// A match word and what it says; the two are each other's inverse.
constexpr uint16_t lzss_match_word(size_t length, size_t distance) {
  return static_cast<uint16_t>((length - kLzssMinMatch) << kLzssLengthShift | (distance - 1));
}
constexpr LzssMatch lzss_match(uint16_t word) {
  return {static_cast<size_t>(word >> kLzssLengthShift) + kLzssMinMatch,
          static_cast<size_t>(word & kLzssDistanceMask) + 1};
}

// Whether a match of `distance` can be carried out with `written` bytes of
// output: it copies only bytes already written. A match word that says
// otherwise (distance 1, or farther back than the output's start) is damage,
// and the expander stops before it, so that what it gives follows from the
// stream alone and never from what the output block held.
constexpr bool lzss_can_copy(size_t distance, size_t written) {
  return distance >= kLzssMinDistance && distance <= written;
}

// No stream gives more than 66 bytes for the 2 bytes of a match word, so a
// container that announces more than 33 bytes for each byte of its stream is
// damaged.
constexpr bool lzss_can_expand_to(uint64_t stream_bytes, uint64_t expanded) {
  return expanded <= uint64_t{kLzssMaxMatch / 2} * stream_bytes;
}

// The LZSS file's header: "LZSS" and the expanded size. True when the
// `size` bytes at `file` begin with one; `expanded` is then the size it
// announces. Anything else is a plain file.
bool read_lzss_header(const uint8_t* file, size_t size, uint32_t& expanded);
void write_lzss_header(uint8_t* header, uint32_t expanded);  // kLzssHeaderSize bytes

enum class ExpandStatus {
  ok,             // the end token was read
  input_short,    // the input ended before the end token
  output_full,    // a token would write past the room given
  bad_distance,   // a match at distance 1 or before the start of the output
  // In the in-place layout of an archive member, the output would have
  // overwritten input not yet read (lzss_stream.h); never from lzss_expand.
  overtakes_input,
};

struct ExpandResult {
  ExpandStatus status;
  size_t written;   // bytes of output
  size_t consumed;  // bytes of input, end token included
};

// Expands the stream `in`[0, in_size) into `out`[0, room) up to the end token.
// Never reads or writes out of those bounds nor copies from before `out`; a
// damaged stream gives wrong bytes or stops early. Bytes of `out` past
// `written` may be overwritten, but never unread input. `in` may lie inside
// the output block (the in-place layout of archive members): the caller keeps
// the margin that stops output from overtaking unread input.
ExpandResult lzss_expand(const uint8_t* in, size_t in_size, uint8_t* out, size_t room);

// As lzss_expand, going on from output already made: out[0, start) holds
// the stream's output so far (matches may copy from it), the tokens of `in`
// follow it, and `written` counts from `out`. Expanding a stream piece by
// piece through a window: start is the history the window keeps.
ExpandResult lzss_expand_at(const uint8_t* in, size_t in_size, uint8_t* out, size_t start, size_t room);

// The part of lzss_expand_at that needs no care at the edges: whole groups
// while one fits in the input left (34 bytes) and in the room (1056). Stops
// at the end token (ok), at damage (bad_distance), or at the start of the
// first group that might not fit: input_short or output_full there mean
// "paused", with `consumed` and `written` at that group's start, so that a
// caller can go on from there once it has more input or room.
constexpr size_t kLzssGroupInput = 2 + 16 * 2;
constexpr size_t kLzssGroupOutput = 16 * kLzssMaxMatch;
ExpandResult lzss_expand_groups(const uint8_t* in, size_t in_size, uint8_t* out, size_t start, size_t room);
