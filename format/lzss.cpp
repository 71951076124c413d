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
// up to 47 bytes past the token, which later tokens overwrite. Once 1024
// bytes of output are written, no distance reaches before the start, and the
// distance check is only the one for distance 1.
#include "format/lzss.h"

#include <array>
#include <cstring>

#include "format/bytes.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(LZSS_GENERIC_ONLY)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr unsigned kFlagBits = 16;
// A whole group at most: the flag word and 16 match words, 16 longest matches.
constexpr size_t kGroupInput = kLzssGroupInput;
constexpr size_t kGroupOutput = kLzssGroupOutput;
constexpr size_t kOvercopy = 48;  // what a wide copy may read or write past its token
// Once a window's worth of output is written, every distance but 1 reaches
// inside it.
constexpr size_t kSettled = kLzssWindow;
constexpr unsigned kFarBits = kLzssDistanceMask & ~0xFu;  // in a match word of distance 17 or more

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

// A near match (distance 2 to 16, any length) on the wide path, exactly
// as copy_match but for what it may write past the match (up to kOvercopy
// bytes), by chunks of 8 where they do not read what they write.
struct PlainNear {
  static void copy(uint8_t* out, size_t distance, size_t length) {
    if (distance >= 8) {
      const uint8_t* src = out - distance;
      std::memcpy(out, src, 8);
      std::memcpy(out + 8, src + 8, 8);
      for (size_t i = 16; i < length; i += 8) std::memcpy(out + i, src + i, 8);
    } else {
      copy_match(out, distance, length);
    }
  }
};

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
//
// With kAhead, the next group's flag word is read at the start of a group,
// where its place is known (16 bytes of tokens and one more for each match),
// so that the next group need not wait for the last token of this one; it
// pays only where the processor counts bits in one instruction. That word
// lies inside the kWideInput bytes of this group, and in place this group's
// output stops short of it.
template <bool kBehindInput, bool kAhead>
[[gnu::always_inline]] inline bool wide_loop(Expander& s, ExpandStatus& status) {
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
  unsigned flags = kAhead ? load_le16(in) : 0;
  while (fits() && static_cast<size_t>(out - base) < kSettled) {
    if (!kAhead) flags = load_le16(in);
    uint32_t matches = reversed16(~flags) | 1u << kFlagBits;
    if (kAhead) flags = load_le16(in + 2 + kFlagBits + static_cast<unsigned>(__builtin_popcount(~flags & 0xFFFF)));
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
      } else {
        PlainNear::copy(out, distance, length);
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

// The match of word `w` at a distance of 17 or more, which no chunk of 16
// reads what it writes: 32 bytes whatever the length, 80 past 32.
[[gnu::always_inline]] inline void far_copy(uint8_t* out, unsigned w) {
  const uint8_t* src = out - (w & kLzssDistanceMask) - 1;
  std::memcpy(out, src, 16);
  std::memcpy(out + 16, src + 16, 16);
  if (w >= (32 - kLzssMinMatch + 1) << kLzssLengthShift) [[unlikely]] {  // longer than 32
    std::memcpy(out + 32, src + 32, 16);
    std::memcpy(out + 48, src + 48, 16);
    std::memcpy(out + 64, src + 64, 16);
  }
}

// One match past the first window, by word `w`, as settled_loop and
// span_loop take it: false, with `status`, when the word stops the stream
// (distance 1: the end token or damage); else the copy, near ones by Near.
template <class Near>
[[gnu::always_inline]] inline bool settled_match(uint8_t* out, unsigned w, ExpandStatus& status) {
  if ((w & kFarBits) == 0) [[unlikely]] {  // distance 16 or less, or the end token
    const size_t distance = (w & kLzssDistanceMask) + 1;
    if (distance < kLzssMinDistance) {
      status = w == kLzssEndToken ? ExpandStatus::ok : ExpandStatus::bad_distance;
      return false;
    }
    Near::copy(out, distance, (w >> kLzssLengthShift) + kLzssMinMatch);
  } else {
    far_copy(out, w);
  }
  return true;
}

// wide_loop once the output is kSettled bytes past its start (and it only
// grows): then a match word can be copied unless its distance is 1, and that
// check goes with the one for near matches (distance 16 or less). A group's
// tokens are the flag word's clear bits with the first at bit 63, and a stop
// bit after the sixteenth: the leading zeros are the run of literals before
// the next match, and the bits are shifted past each token.
//
// Near matches go to Near::copy, which may write past them as the wide
// copies do.
template <bool kBehindInput, bool kAhead, class Near>
[[gnu::always_inline]] inline bool settled_loop(Expander& s, ExpandStatus& status) {
  const uint8_t* in = s.in + s.ip;
  uint8_t* out = s.out + s.op;
  const uint8_t* const in_last = s.in + s.in_size - kWideInput;
  uint8_t* const out_last = s.out + s.room - kWideOutput;
  auto fits = [&] {
    return in <= in_last && out <= out_last &&
           (!kBehindInput || reinterpret_cast<uintptr_t>(out) + kWideOutput <= reinterpret_cast<uintptr_t>(in));
  };
  if (!fits()) return false;
  bool stopped = false;
  unsigned flags = load_le16(in);
  do {
    if (!kAhead) flags = load_le16(in);
    const unsigned matches = ~flags & 0xFFFF;
    uint64_t tokens = uint64_t{matches} << 48 | uint64_t{1} << 47;
    if (kAhead) flags = load_le16(in + 2 + kFlagBits + static_cast<unsigned>(__builtin_popcount(matches)));
    in += 2;
    for (;;) {
      const unsigned run = static_cast<unsigned>(__builtin_clzll(tokens));
      std::memcpy(out, in, 16);
      in += run;
      out += run;
      tokens <<= run;
      if (tokens == uint64_t{1} << 63) break;  // the stop bit
      tokens <<= 1;
      const unsigned w = load_le16(in);
      if (!settled_match<Near>(out, w, status)) [[unlikely]] {
        if (w == kLzssEndToken) in += 2;
        stopped = true;
        break;
      }
      in += 2;
      out += (w >> kLzssLengthShift) + kLzssMinMatch;
    }
  } while (!stopped && fits());
  advance(s, in, out);
  return stopped;
}

// settled_loop three groups at a time, so that the loop ends once for the
// three, not at each group's end (whose place is a guess the processor often
// gets wrong). The three groups' tokens are first copied side by side, out of
// the flag words' way, into `tokens_of`, and their match bits side by side
// into `tokens`, with a stop bit after the last; the walk then goes as in
// settled_loop, but a run of literals may pass from one group into the next
// (48 at most).
constexpr int kSpanGroups = 3;
constexpr size_t kSpanInput = kSpanGroups * kGroupInput + kOvercopy;
constexpr size_t kSpanOutput = kSpanGroups * kGroupOutput + kOvercopy;

template <bool kBehindInput, class Near>
[[gnu::always_inline]] inline bool span_loop(Expander& s, ExpandStatus& status) {
  const uint8_t* in = s.in + s.ip;
  uint8_t* out = s.out + s.op;
  const uint8_t* const in_end = s.in + s.in_size;
  uint8_t* const out_end = s.out + s.room;
  auto fits = [&] {
    return static_cast<size_t>(in_end - in) >= kSpanInput && static_cast<size_t>(out_end - out) >= kSpanOutput &&
           (!kBehindInput || reinterpret_cast<uintptr_t>(out) + kSpanOutput <= reinterpret_cast<uintptr_t>(in));
  };
  // Room for each group's tokens copied as 32 bytes, and for a run of
  // literals read 16 bytes at a time past the last of them.
  alignas(32) uint8_t tokens_of[kSpanGroups * 32 + 64] = {};
  while (fits()) {
    const uint8_t* group[kSpanGroups + 1];  // where each group starts, and the next after them
    size_t start[kSpanGroups + 1];          // where its tokens start in tokens_of
    uint64_t tokens = uint64_t{1} << (63 - kSpanGroups * kFlagBits);
    group[0] = in;
    start[0] = 0;
    for (int g = 0; g < kSpanGroups; ++g) {
      const unsigned matches = ~unsigned{load_le16(group[g])} & 0xFFFF;
      tokens |= uint64_t{matches} << (64 - kFlagBits * (g + 1));
      std::memcpy(tokens_of + start[g], group[g] + 2, 32);
      const size_t size = kFlagBits + static_cast<unsigned>(__builtin_popcount(matches));
      group[g + 1] = group[g] + 2 + size;
      start[g + 1] = start[g] + size;
    }
    const uint8_t* at = tokens_of;
    for (;;) {
      const unsigned run = static_cast<unsigned>(__builtin_clzll(tokens));
      std::memcpy(out, at, 16);
      if (run > 16) [[unlikely]] {
        for (unsigned i = 16; i < run; i += 16) std::memcpy(out + i, at + i, 16);
      }
      at += run;
      out += run;
      tokens <<= run;
      if (tokens == uint64_t{1} << 63) break;  // the stop bit
      tokens <<= 1;
      const unsigned w = load_le16(at);
      if (!settled_match<Near>(out, w, status)) [[unlikely]] {
        // Back to the token's place in the input.
        const size_t pos = static_cast<size_t>(at - tokens_of);
        int g = 0;
        while (pos >= start[g + 1]) ++g;
        advance(s, group[g] + 2 + (pos - start[g]) + (w == kLzssEndToken ? 2 : 0), out);
        return true;
      }
      at += 2;
      out += (w >> kLzssLengthShift) + kLzssMinMatch;
    }
    in = group[kSpanGroups];
  }
  advance(s, in, out);
  return false;
}

template <bool kBehindInput, class Near>
[[gnu::always_inline]] inline bool span_path(Expander& s, ExpandStatus& status) {
  if (s.op < kSettled) {
    if (wide_loop<kBehindInput, true>(s, status)) return true;
    if (s.op < kSettled) return false;
  }
  return span_loop<kBehindInput, Near>(s, status) || settled_loop<kBehindInput, true, Near>(s, status);
}

template <bool kBehindInput, bool kAhead, class Near>
[[gnu::always_inline]] inline bool wide_path(Expander& s, ExpandStatus& status) {
  if (s.op < kSettled && wide_loop<kBehindInput, kAhead>(s, status)) return true;
  return s.op >= kSettled && settled_loop<kBehindInput, kAhead, Near>(s, status);
}

bool wide_groups_generic(Expander& s, ExpandStatus& status, bool behind_input) {
  return behind_input ? wide_path<true, false, PlainNear>(s, status) : wide_path<false, false, PlainNear>(s, status);
}

// The same loops for x86-64 processors with AVX2 and BMI2 (most made since
// 2013), chosen at run time: with a bit count, the bit scans, leading-zero
// counts and shifts of BMI and LZCNT, VEX-coded copies, near matches by
// byte shuffles, the flag word read ahead, and settled groups walked three
// at a time (span_loop). LZSS_GENERIC_ONLY leaves it out, so that a test can
// run the plain loops on such a processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(LZSS_GENERIC_ONLY)
#define LZSS_WIDE_X86 1
#define LZSS_X86_TARGET gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")

// A near match by byte shuffles: the first 16 bytes of the match are the d
// bytes before it at i % d, and each next 16 are the 16 before at
// (16 + i) % d. Written in chunks of 16, at most 31 bytes past the match;
// the 16 bytes read may reach past the output made, and the shuffle leaves
// those out.
struct ShuffleNear {
  struct Tables {
    alignas(16) uint8_t first[17][16];
    alignas(16) uint8_t next[17][16];
  };
  static constexpr Tables kTables = [] {
    Tables t{};
    for (unsigned d = kLzssMinDistance; d <= 16; ++d)
      for (unsigned i = 0; i < 16; ++i) {
        t.first[d][i] = static_cast<uint8_t>(i % d);
        t.next[d][i] = static_cast<uint8_t>((16 + i) % d);
      }
    return t;
  }();
  // Not forced inline: the loop that calls it is compiled for any x86-64,
  // and inlined into wide_groups_x86, where this may be inlined in turn.
  [[LZSS_X86_TARGET]] static void copy(uint8_t* out, size_t distance, size_t length) {
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    __m128i chunk = _mm_shuffle_epi8(load(out - distance), load(kTables.first[distance]));
    store(out, chunk);
    if (length <= 16) return;
    const __m128i next = load(kTables.next[distance]);
    chunk = _mm_shuffle_epi8(chunk, next);
    store(out + 16, chunk);
    chunk = _mm_shuffle_epi8(chunk, next);
    store(out + 32, chunk);
    if (length <= 48) return;
    chunk = _mm_shuffle_epi8(chunk, next);
    store(out + 48, chunk);
    chunk = _mm_shuffle_epi8(chunk, next);
    store(out + 64, chunk);
  }
};

[[LZSS_X86_TARGET]] bool wide_groups_x86(Expander& s, ExpandStatus& status, bool behind_input) {
  return behind_input ? span_path<true, ShuffleNear>(s, status) : span_path<false, ShuffleNear>(s, status);
}

bool has_x86_features() {
  __builtin_cpu_init();
  unsigned eax, ebx, ecx, edx;  // leading-zero counts, which not every compiler asks about by name
  const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & bit_LZCNT) != 0;
  return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#endif

// The wide path where it fits: false as wide_loop, also when not even the
// first group fits.
bool wide_groups(Expander& s, ExpandStatus& status) {
  if (s.in_size - s.ip < kWideInput || s.room - s.op < kWideOutput) return false;
  auto at = reinterpret_cast<uintptr_t>(s.out + s.op), end = reinterpret_cast<uintptr_t>(s.out + s.room);
  auto unread = reinterpret_cast<uintptr_t>(s.in + s.ip), in_end = reinterpret_cast<uintptr_t>(s.in + s.in_size);
  const bool behind_input = in_end > at && unread < end;
#ifdef LZSS_WIDE_X86
  static const bool x86 = has_x86_features();
  if (x86) return wide_groups_x86(s, status, behind_input);
#endif
  return wide_groups_generic(s, status, behind_input);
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
