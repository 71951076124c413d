// Format notes
//
// The stream is a row of groups. A group is a 16-bit little-endian flag word
// and the up to 16 tokens it describes, first token at bit 15. Flag 1: one
// literal byte. Flag 0: a little-endian match word W, length (W >> 10) + 3 and
// distance (W & 0x3FF) + 1; the word 0 ends the stream. A group is cut short
// only by the end token; flags after it and bytes after the stream are not
// read.
//
// A match is copied two bytes at a time, each pair read before it is written,
// then the odd last byte. For distances of 2 and more that is a byte-by-byte
// copy (an overlapping match repeats the last `distance` bytes); at distance 1
// each pair would read one byte not yet written, so a match there, like one
// that reaches before the start of the output, is damage: expansion stops
// before it (lzss_can_copy). Every path keeps that rule, so the output never
// depends on what the block held nor on the path that wrote it.
//
// The expander stays inside [in, in + in_size) and [out, out + room) and never
// copies from before `out`. Near either bound every byte goes through the
// checked helpers below. Far from both, a whole group is decoded with no
// check but the distance one; and when the output is also far from the
// unread input (always, unless the input lies in the output block, as in
// expansion in place), copies go in chunks of 8 and 16 bytes and may write
// up to 47 bytes past the token, which later tokens overwrite.
#include "format/lzss.h"

#include <array>
#include <cstring>

#include "format/bytes.h"

namespace {

constexpr unsigned kFlagBits = 16;
// A whole group at most: the flag word and 16 match words, 16 longest matches.
constexpr size_t kGroupInput = kLzssGroupInput;
constexpr size_t kGroupOutput = kLzssGroupOutput;
constexpr size_t kOvercopy = 48;  // what a wide copy may read or write past its token

struct Expander {
  const uint8_t* in;
  size_t in_size;
  size_t ip = 0;  // next input byte
  uint8_t* out;
  size_t room;
  size_t op = 0;  // next output byte

  bool word(uint16_t& w) {
    if (in_size - ip < 2) return false;
    w = load_le16(in + ip);
    ip += 2;
    return true;
  }
  ExpandResult stop(ExpandStatus status) const { return {status, op, ip}; }
};


// dst[i] = dst[i - distance] for i in [0, length), for a distance that
// lzss_can_copy allows. Every write lands inside [dst, dst + length).
inline void copy_match(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 16 && length >= 16) {
    // Whole 16-byte chunks never read what they write; the last chunk ends
    // flush with the match and rewrites bytes with the values they hold.
    for (size_t i = 0; i + 16 <= length; i += 16) std::memcpy(dst + i, src + i, 16);
    std::memcpy(dst + length - 16, src + length - 16, 16);
  } else if (distance >= 8 && length >= 8) {
    for (size_t i = 0; i + 8 <= length; i += 8) std::memcpy(dst + i, src + i, 8);
    std::memcpy(dst + length - 8, src + length - 8, 8);
  } else if (distance >= length && length >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + length - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + length - 4, &tail, 4);
  } else {
    size_t i = 0;
    for (; i + 2 <= length; i += 2) {
      uint8_t a = src[i], b = src[i + 1];
      dst[i] = a;
      dst[i + 1] = b;
    }
    if (i < length) dst[i] = src[i];
  }
}

// Commits the group's pointers to the state.
inline void advance(Expander& s, const uint8_t* in, const uint8_t* out) {
  s.ip = static_cast<size_t>(in - s.in);
  s.op = static_cast<size_t>(out - s.out);
}

// Decodes one group with no bound checks but the distance: the caller has
// made sure that a whole group of input and of output fits. Every write is
// exact. Returns false with `status` set when the group ends the stream or
// is bad.
inline bool exact_group(Expander& s, ExpandStatus& status) {
  const uint8_t* in = s.in + s.ip;
  uint8_t* out = s.out + s.op;
  unsigned flags = load_le16(in);
  in += 2;
  for (unsigned n = 0; n < kFlagBits; ++n, flags <<= 1) {
    if (flags & 0x8000) {
      *out++ = *in++;
      continue;
    }
    const uint16_t w = load_le16(in);
    const auto [length, distance] = lzss_match(w);
    if (w == kLzssEndToken || !lzss_can_copy(distance, static_cast<size_t>(out - s.out))) {
      status = w == kLzssEndToken ? ExpandStatus::ok : ExpandStatus::bad_distance;
      advance(s, w == kLzssEndToken ? in + 2 : in, out);
      return false;
    }
    in += 2;
    copy_match(out, distance, length);
    out += length;
  }
  advance(s, in, out);
  return true;
}

// The 16 bits of a flag word in the other order, by bytes.
constexpr auto kReversedByte = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned i = 0; i < 8; ++i) t[b] |= static_cast<uint8_t>((b >> i & 1) << (7 - i));
  return t;
}();
inline uint32_t reversed16(uint32_t v) { return kReversedByte[v >> 8 & 0xFF] | uint32_t{kReversedByte[v & 0xFF]} << 8; }

// What the wide path needs around a group: kWideInput bytes of input left,
// and kWideOutput bytes of output that may be written freely, to the end of
// the room or, when the unread input lies ahead in the same block (expansion
// in place), up to it. Where the input lies is settled once a call: input
// behind the output or past the room stays there, and the output never
// overtakes input that lies ahead.
constexpr size_t kWideInput = kGroupInput + kOvercopy, kWideOutput = kGroupOutput + kOvercopy;

// Whole groups while one fits with kOvercopy to spare: true when the stream
// stopped for good (`status`: its end token or damage), false at the start
// of the first group that might not fit. A run of literals is copied as 16
// bytes, a match at a distance of 16 or more as 32 or 80, whatever their
// length, and later tokens overwrite what lies past.
//
// A group is walked match by match. Its matches are set bits, the first
// token at bit 0, with a stop bit above the sixteenth; each match clears its
// bit, and the literals before it are counted off the bits (at most 16, one
// copy). So no token waits on the count of the one before, and the branches
// are on the group's end and on long or near matches.
template <bool kBehindInput>
bool wide_groups(Expander& s, ExpandStatus& status) {
  const uint8_t* in = s.in + s.ip;
  uint8_t* out = s.out + s.op;
  uint8_t* const base = s.out;  // held here: a byte store may alias s
  const uint8_t* const in_last = s.in + s.in_size - kWideInput;  // the last place a group may start
  uint8_t* const out_last = s.out + s.room - kWideOutput;
  auto fits = [&] {
    return in <= in_last && out <= out_last &&
           (!kBehindInput || reinterpret_cast<uintptr_t>(out) + kWideOutput <= reinterpret_cast<uintptr_t>(in));
  };
  bool stopped = false;
  while (fits()) {
    uint32_t matches = reversed16(~load_le16(in)) | 1u << kFlagBits;
    in += 2;
    for (unsigned next = 0;;) {  // `next`: the token at `in`
      const unsigned match = static_cast<unsigned>(__builtin_ctz(matches));
      const size_t run = match - next;
      std::memcpy(out, in, 16);
      in += run;
      out += run;
      if (match == kFlagBits) break;  // the stop bit
      const uint16_t w = load_le16(in);
      const auto [length, distance] = lzss_match(w);
      // The end token reads as distance 1, which cannot be copied either.
      if (!lzss_can_copy(distance, static_cast<size_t>(out - base))) [[unlikely]] {
        status = w == kLzssEndToken ? ExpandStatus::ok : ExpandStatus::bad_distance;
        if (w == kLzssEndToken) in += 2;
        stopped = true;
        break;
      }
      in += 2;
      const uint8_t* src = out - distance;
      if (distance >= 16) [[likely]] {  // no chunk reads what it writes
        // Two chunks whatever the length, as few matches are longer, and a
        // guess on the length would often be wrong; a longer one is done
        // without a loop, whose end would be another guess.
        std::memcpy(out, src, 16);
        std::memcpy(out + 16, src + 16, 16);
        if (length > 32) [[unlikely]] {
          std::memcpy(out + 32, src + 32, 16);
          std::memcpy(out + 48, src + 48, 16);
          std::memcpy(out + 64, src + 64, 16);
        }
      } else if (distance >= 8) {
        std::memcpy(out, src, 8);
        std::memcpy(out + 8, src + 8, 8);
        for (size_t i = 16; i < length; i += 8) std::memcpy(out + i, src + i, 8);
      } else {
        copy_match(out, distance, length);
      }
      out += length;
      next = match + 1;
      matches &= matches - 1;
    }
    if (stopped) break;
  }
  advance(s, in, out);
  return stopped;
}

// The wide path where it fits: false as wide_groups, also when not even the
// first group fits.
bool wide_groups(Expander& s, ExpandStatus& status) {
  if (s.in_size - s.ip < kWideInput || s.room - s.op < kWideOutput) return false;
  auto at = reinterpret_cast<uintptr_t>(s.out + s.op), end = reinterpret_cast<uintptr_t>(s.out + s.room);
  auto unread = reinterpret_cast<uintptr_t>(s.in + s.ip), in_end = reinterpret_cast<uintptr_t>(s.in + s.in_size);
  const bool behind_input = in_end > at && unread < end;
  return behind_input ? wide_groups<true>(s, status) : wide_groups<false>(s, status);
}

// Whole groups, while one fits in the input left and in the room: true
// when the stream stopped for good (`status`: its end token or damage),
// false when the next group might not fit, at that group's start.
bool expand_groups(Expander& s, ExpandStatus& status) {
  for (;;) {
    if (wide_groups(s, status)) return true;
    if (s.in_size - s.ip >= kGroupInput && s.room - s.op >= kGroupOutput) {
      if (!exact_group(s, status)) return true;
      continue;
    }
    return false;
  }
}

}  // namespace

ExpandResult lzss_expand_groups(const uint8_t* in, size_t in_size, uint8_t* out, size_t start, size_t room) {
  Expander s{in, in_size, 0, out, room, start};
  ExpandStatus status;
  if (expand_groups(s, status)) return s.stop(status);
  return s.stop(s.in_size - s.ip < kGroupInput ? ExpandStatus::input_short : ExpandStatus::output_full);
}

ExpandResult lzss_expand_at(const uint8_t* in, size_t in_size, uint8_t* out, size_t start, size_t room) {
  Expander s{in, in_size, 0, out, room, start};
  for (;;) {
    ExpandStatus status;
    if (expand_groups(s, status)) return s.stop(status);
    uint16_t flags;
    if (!s.word(flags)) return s.stop(ExpandStatus::input_short);
    for (unsigned n = 0; n < kFlagBits; ++n, flags = static_cast<uint16_t>(flags << 1)) {
      if (flags & 0x8000) {
        if (s.ip >= s.in_size) return s.stop(ExpandStatus::input_short);
        if (s.op >= s.room) return s.stop(ExpandStatus::output_full);
        s.out[s.op++] = s.in[s.ip++];
        continue;
      }
      size_t at = s.ip;
      uint16_t w;
      if (!s.word(w)) return s.stop(ExpandStatus::input_short);
      if (w == kLzssEndToken) return s.stop(ExpandStatus::ok);
      const auto [length, distance] = lzss_match(w);
      // A token that cannot be carried out is not consumed.
      if (!lzss_can_copy(distance, s.op)) {
        s.ip = at;
        return s.stop(ExpandStatus::bad_distance);
      }
      if (length > s.room - s.op) {
        s.ip = at;
        return s.stop(ExpandStatus::output_full);
      }
      copy_match(s.out + s.op, distance, length);
      s.op += length;
    }
  }
}

ExpandResult lzss_expand(const uint8_t* in, size_t in_size, uint8_t* out, size_t room) {
  return lzss_expand_at(in, in_size, out, 0, room);
}

bool read_lzss_header(const uint8_t* file, size_t size, uint32_t& expanded) {
  if (size < kLzssHeaderSize || std::memcmp(file, kLzssSignature, sizeof kLzssSignature) != 0) return false;
  expanded = load_le32(file + sizeof kLzssSignature);
  return true;
}

void write_lzss_header(uint8_t* header, uint32_t expanded) {
  std::memcpy(header, kLzssSignature, sizeof kLzssSignature);
  store_le32(header + sizeof kLzssSignature, expanded);
}
