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

// For every position the longest match (0 when under 3) and a distance that
// gives it: hash chains over the 1 KiB window, seeded by the match one
// position back, which is still at least one shorter here.
void find_matches(const uint8_t* data, size_t size, std::vector<uint8_t>& longest, std::vector<uint16_t>& distance) {
  longest.assign(size, 0);
  distance.assign(size, 0);
  std::vector<uint32_t> head(size_t{1} << kHashBits, UINT32_MAX);
  std::vector<uint32_t> chain(kWindow, UINT32_MAX);  // previous position of the same hash
  size_t prev_len = 0, prev_dist = 0;
  for (size_t i = 0; i + kLzssMinMatch <= size; ++i) {
    uint32_t h = hash3(data + i);
    uint32_t candidate = head[h];
    chain[i % kWindow] = candidate;
    head[h] = static_cast<uint32_t>(i);

    size_t limit = std::min<size_t>(kLzssMaxMatch, size - i);
    size_t best = 0, best_dist = 0;
    if (prev_len > kLzssMinMatch && prev_dist <= i) {
      best_dist = prev_dist;
      best = prev_len - 1 + common_length(data + i + prev_len - 1, data + i + prev_len - 1 - prev_dist,
                                          limit - (prev_len - 1));
    }
    // The chain runs to ever older positions; a link out of the window may
    // have been reused by a newer one, so the walk stops at the window.
    for (size_t j = candidate; j != UINT32_MAX && i - j <= kWindow && best < limit;) {
      size_t d = i - j;
      if (d >= kMinDistance && (best < kLzssMinMatch || data[j + best] == data[i + best])) {
        size_t n = common_length(data + i, data + j, limit);
        if (n > best) best = n, best_dist = d;
      }
      uint32_t older = chain[j % kWindow];
      if (older == UINT32_MAX || older >= j) break;
      j = older;
    }
    if (best < static_cast<size_t>(kLzssMinMatch)) best = 0;
    // A short distance is copied a pair at a time; a multiple of it that
    // reaches 16 back repeats the same bytes and copies wide.
    if (best && best_dist < 16) {
      size_t wide = best_dist * ((16 + best_dist - 1) / best_dist);
      if (wide <= std::min(i, kWindow) && common_length(data + i, data + i - wide, best) == best) best_dist = wide;
    }
    longest[i] = static_cast<uint8_t>(best);
    distance[i] = static_cast<uint16_t>(best_dist);
    prev_len = best;
    prev_dist = best_dist;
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
