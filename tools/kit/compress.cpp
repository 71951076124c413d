// An optimal parse. Every literal costs one byte, every match two, and every
// sixteenth token a flag word more, so the size of the rest of the stream
// depends only on the position and on how many tokens the current group holds
// already (its phase, 0 to 15; phase 0 opens a group). A backward pass finds
// the least size for every position and phase; among the matches at a
// position only the lengths matter (any distance that reaches a length does),
// so the longest match and one distance for it are enough. The forward pass
// then follows the choices that reach the least size.
#include "tools/kit/compress.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "install/ops/stream/lzss.h"

namespace {

constexpr int kPhases = 16;
constexpr size_t kMinDistance = 2;  // distance 1 does not repeat a byte
constexpr size_t kWindow = kLzssWindow;
constexpr size_t kHashBits = 15;

size_t common_length(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

uint32_t hash3(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Longest matches from binary trees: one tree per hash of the first three
// bytes, holding the positions of the window in the order of the texts that
// start there, the newest at the root (so every subtree is older than its
// root). The text closest to a new one in that order shares the longest
// prefix with it, and a search passes by it. Positions are inserted one step
// late, so that a search never meets distance 1.
class MatchTrees {
 public:
  MatchTrees(const uint8_t* data, size_t size)
      : data_(data), size_(size), head_(size_t{1} << kHashBits, kNone), child_(2 * kRing, kNone) {}

  // The longest match at `at` (0 when under 3) and a distance for it.
  size_t search(size_t at, size_t& distance) const {
    size_t limit = limit_at(at);
    if (limit < static_cast<size_t>(kLzssMinMatch)) return 0;
    size_t best = 0, below = 0, above = 0;  // common lengths with the bounds passed
    for (uint32_t node = head_[hash3(data_ + at)]; node != kNone && at - node <= kWindow;) {
      size_t len = std::min(below, above);
      len += common_length(data_ + node + len, data_ + at + len, limit - len);
      if (len > best) best = len, distance = at - node;
      if (len == limit) break;
      if (data_[node + len] < data_[at + len]) {
        below = len;
        node = child_[slot(node) + 1];
      } else {
        above = len;
        node = child_[slot(node)];
      }
    }
    return best >= static_cast<size_t>(kLzssMinMatch) ? best : 0;
  }

  // Makes `at` the root of its tree: the old tree is split into the texts
  // below and above it. A node equal to it over the whole limit is replaced.
  void insert(size_t at) {
    size_t limit = limit_at(at);
    if (limit < static_cast<size_t>(kLzssMinMatch)) return;
    uint32_t& root = head_[hash3(data_ + at)];
    uint32_t node = root;
    root = static_cast<uint32_t>(at);
    uint32_t* below_slot = &child_[slot(at)];  // where the next smaller node hangs
    uint32_t* above_slot = &child_[slot(at) + 1];
    size_t below = 0, above = 0;
    for (;;) {
      if (node == kNone || at - node > kWindow) {
        *below_slot = *above_slot = kNone;
        return;
      }
      size_t len = std::min(below, above);
      len += common_length(data_ + node + len, data_ + at + len, limit - len);
      if (len == limit) {
        *below_slot = child_[slot(node)];
        *above_slot = child_[slot(node) + 1];
        return;
      }
      if (data_[node + len] < data_[at + len]) {
        *below_slot = node;
        below_slot = &child_[slot(node) + 1];
        below = len;
        node = *below_slot;
      } else {
        *above_slot = node;
        above_slot = &child_[slot(node)];
        above = len;
        node = *above_slot;
      }
    }
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kRing = 2 * kWindow;  // more than a window of nodes
  size_t limit_at(size_t at) const { return std::min<size_t>(kLzssMaxMatch, size_ - at); }
  static size_t slot(size_t node) { return 2 * (node % kRing); }

  const uint8_t* data_;
  size_t size_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> child_;  // per node: the smaller subtree, the larger
};

// For every position the longest match (0 when under 3) and a distance that
// gives it.
void find_matches(const uint8_t* data, size_t size, std::vector<uint8_t>& longest, std::vector<uint16_t>& distance) {
  longest.assign(size, 0);
  distance.assign(size, 0);
  MatchTrees trees(data, size);
  for (size_t i = 0; i < size; ++i) {
    if (i >= kMinDistance) trees.insert(i - kMinDistance);
    size_t dist = 0;
    size_t best = trees.search(i, dist);
    // A short distance is copied a pair at a time; a multiple of it that
    // reaches 16 back repeats the same bytes and copies wide.
    if (best && dist < 16) {
      size_t wide = dist * ((16 + dist - 1) / dist);
      if (wide <= std::min(i, kWindow) && common_length(data + i, data + i - wide, best) == best) dist = wide;
    }
    longest[i] = static_cast<uint8_t>(best);
    distance[i] = static_cast<uint16_t>(dist);
  }
}

class Emitter {
 public:
  explicit Emitter(Compressed& out) : out_(out) {}
  void literal(uint8_t byte) {
    flag(true);
    out_.stream.push_back(byte);
    advance(1);
  }
  void match(size_t length, size_t dist) {
    flag(false);
    word(static_cast<uint16_t>((length - kLzssMinMatch) << 10 | (dist - 1)));
    advance(length);
  }
  void end() {
    flag(false);
    word(0);
  }

 private:
  void flag(bool literal) {
    if (phase_ == 0) {
      flags_at_ = out_.stream.size();
      out_.stream.push_back(0);
      out_.stream.push_back(0);
    }
    if (literal) {
      unsigned bit = 15 - phase_;
      out_.stream[flags_at_ + bit / 8] |= static_cast<uint8_t>(1u << bit % 8);
    }
    phase_ = (phase_ + 1) % kPhases;
  }
  void word(uint16_t w) {
    out_.stream.push_back(static_cast<uint8_t>(w));
    out_.stream.push_back(static_cast<uint8_t>(w >> 8));
  }
  void advance(size_t length) {
    written_ += length;
    if (written_ > out_.stream.size()) out_.lead = std::max(out_.lead, written_ - out_.stream.size());
  }

  Compressed& out_;
  size_t flags_at_ = 0;
  unsigned phase_ = 0;
  size_t written_ = 0;
};

}  // namespace

Compressed lzss_compress(const uint8_t* data, size_t size) {
  std::vector<uint8_t> longest;
  std::vector<uint16_t> distance;
  find_matches(data, size, longest, distance);

  // cost(i, phase) = base[i] + spread[i * 16 + phase]: bytes from position i
  // to the end of the stream. One parse serves every phase with at most one
  // flag word more, so the spread stays within -2..2.
  std::vector<int32_t> base(size + 1);
  std::vector<int8_t> spread((size + 1) * kPhases);
  auto cost = [&](size_t i, int phase) { return base[i] + spread[i * kPhases + phase]; };
  auto flag_cost = [](int phase) { return phase == 0 ? 2 : 0; };

  base[size] = 4;  // the end token, and a flag word for it in phase 0
  for (int p = 1; p < kPhases; ++p) spread[size * kPhases + p] = -2;

  for (size_t i = size; i-- > 0;) {
    int32_t next[kPhases];  // least cost after one token, by the phase after it
    const int8_t* lit_row = &spread[(i + 1) * kPhases];
    for (int p = 0; p < kPhases; ++p) next[p] = base[i + 1] + lit_row[p] + 1;
    if (size_t length = longest[i]) {
      int32_t best[kPhases];
      for (int p = 0; p < kPhases; ++p) best[p] = INT32_MAX / 2;
      for (size_t l = kLzssMinMatch; l <= length; ++l) {
        int32_t b = base[i + l];
        const int8_t* row = &spread[(i + l) * kPhases];
        for (int p = 0; p < kPhases; ++p) best[p] = std::min(best[p], b + row[p]);
      }
      for (int p = 0; p < kPhases; ++p) next[p] = std::min(next[p], best[p] + 2);
    }
    int32_t here[kPhases];
    for (int p = 0; p < kPhases; ++p) here[p] = next[(p + 1) % kPhases] + flag_cost(p);
    base[i] = here[0];
    for (int p = 0; p < kPhases; ++p) spread[i * kPhases + p] = static_cast<int8_t>(here[p] - here[0]);
  }

  Compressed out;
  out.stream.reserve(static_cast<size_t>(base[0]));
  Emitter emit(out);
  int phase = 0;
  for (size_t i = 0; i < size;) {
    int after = (phase + 1) % kPhases;
    int32_t target = cost(i, phase) - flag_cost(phase);
    size_t take = 1;
    if (cost(i + 1, after) + 1 != target) {
      // The longest length that reaches the least cost: fewer, longer copies.
      for (take = longest[i]; cost(i + take, after) + 2 != target; --take) {
      }
    }
    if (take == 1) {
      emit.literal(data[i]);
    } else {
      emit.match(take, distance[i]);
    }
    i += take;
    phase = after;
  }
  emit.end();
  return out;
}
