// The longest match at every position, for the optimal parse, and the
// distance the stream gives it. A match copies from 2 to 1024 bytes
// back (distance 1 would not repeat a byte) and runs for 3 to 66 bytes,
// never past the end of the input.
#pragma once

#include <cstddef>
#include <cstdint>

// Positions the match finder reads before the first position it answers
// for, and after the last one.
constexpr uint64_t kMatchBefore = 1025;
constexpr uint64_t kMatchAfter = 66;

// A stretch of an input of `size` bytes: bytes[g - first] is the byte at
// position g. A call about positions [from, to) reads positions [from -
// kMatchBefore, min(size, to + kMatchAfter)); those below 0 must be there
// too and are never matched.
struct MatchWindow {
  const uint8_t* bytes;
  int64_t first;
  uint64_t size;
};

// The instruction set; tests pick one, the rest leave it to the machine
// (best). One the machine lacks falls back to the best it has.
enum class MatchKernel { best, portable, avx2, avx512 };
bool have_kernel(MatchKernel kernel);

// longest[i - from], for each i in [from, to): the longest match at i, 0
// when it is under 3.
void find_matches(const MatchWindow& in, uint64_t from, uint64_t to, uint8_t* longest,
                  MatchKernel kernel = MatchKernel::best);

// The distance a match at i of its longest length is written with: the
// nearest that gives the length; but where the text at i - 1 shares the
// hash of its first three bytes with the text at i, the one that a binary
// tree of the window, searched from i - 1, meets first; and a distance under
// 16 is widened to a multiple of itself of 16 or more when that repeats the
// same bytes. The nearest comes from chains of the positions that hash
// alike, which a walk forward through the input keeps up to date.
class MatchDistances {
 public:
  explicit MatchDistances(MatchKernel kernel = MatchKernel::best);
  // For a match at i of its longest length (3 or more), i at or after the
  // last one asked about; `in` holds what find_matches reads for i.
  size_t distance(const MatchWindow& in, uint64_t i, unsigned length);

 private:
  static constexpr size_t kBuckets = 4096, kRing = 2048;
  static constexpr uint32_t kNone = UINT32_MAX;  // no input has a position this far
  MatchKernel kernel_;
  uint64_t next_ = 0;        // the next position to put in the chains
  uint32_t head_[kBuckets];  // the last position of each hash, or kNone
  uint32_t before_[kRing];   // for position x, at x % kRing, the one before it with its hash
};
