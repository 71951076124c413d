#include "tools/kit/match_finder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/lzss.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIT_X86 1
#endif

namespace {

// The hash of the first three bytes that the binary trees of the window were
// kept by: 4096 trees.
inline uint32_t hash3(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> 20;
}

inline size_t highest_bit(uint64_t bits) { return 63 - static_cast<size_t>(__builtin_clzll(bits)); }

// Bits 0 to j.
inline uint64_t lanes_up_to(size_t j) { return j >= 63 ? ~uint64_t{0} : (uint64_t{2} << j) - 1; }

// Any machine: 16 lanes of the compiler's own vectors.
namespace portable {

typedef uint8_t V __attribute__((vector_size(16)));
constexpr int kLanes = 16;

inline V zero() { return V{}; }
inline V splat(uint8_t b) { return V{} + b; }
inline V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// A true comparison is all ones, so run - e adds one where e holds.
inline V step(V run, V window, V byte) {
  const V e = reinterpret_cast<V>(window == byte);
  return (run - e) & e;
}
inline V zero_lanes_below(V v, int n) {
  const V lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return v & reinterpret_cast<V>(lane >= static_cast<uint8_t>(n));
}
inline V cap(V v) { return v < 127 ? v : splat(127); }
inline V max(V a, V b) { return a > b ? a : b; }
inline V without_distance_one(V v) {
  const V lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return v & reinterpret_cast<V>(lane < kLanes - 1);
}
inline unsigned horizontal_max(V v) {
  unsigned m = 0;
  for (int j = 0; j < kLanes; ++j) m = std::max<unsigned>(m, v[j]);
  return m;
}
// Bit j: lane j of a equals lane j of b.
inline uint64_t equal(V a, V b) {
  const V e = reinterpret_cast<V>(a == b);
  uint64_t halves[2];
  std::memcpy(halves, &e, sizeof halves);
  // Each equal lane is a byte of ones: gather one bit of each.
  uint64_t bits = 0;
  for (int h = 0; h < 2; ++h)
    for (int j = 0; j < 8; ++j) bits |= (halves[h] >> (8 * j + 7) & 1) << (8 * h + j);
  return bits;
}

#include "tools/kit/match_kernel.inc"

}  // namespace portable

#ifdef KIT_X86
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt,sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,lzcnt,popcnt,sse4.1")
#endif
namespace avx2 {

using V = __m256i;
constexpr int kLanes = 32;

inline V zero() { return _mm256_setzero_si256(); }
inline V splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
inline V load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline V step(V run, V window, V byte) {
  const V e = _mm256_cmpeq_epi8(window, byte);
  return _mm256_and_si256(_mm256_sub_epi8(run, e), e);
}
// 32 zeros, then 32 ones: the mask that keeps lanes n and up starts at 32 - n.
alignas(64) constexpr std::array<uint8_t, 64> kKeepFrom = [] {
  std::array<uint8_t, 64> a{};
  for (size_t i = 32; i < a.size(); ++i) a[i] = 0xFF;
  return a;
}();
inline V zero_lanes_below(V v, int n) { return _mm256_and_si256(v, load(kKeepFrom.data() + 32 - n)); }
inline V cap(V v) { return _mm256_min_epu8(v, splat(127)); }
inline V max(V a, V b) { return _mm256_max_epu8(a, b); }
inline V without_distance_one(V v) { return _mm256_and_si256(v, _mm256_set_epi64x(0x00FFFFFFFFFFFFFF, -1, -1, -1)); }
inline unsigned horizontal_max(V v) {
  __m128i m = _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  // The larger byte of each 16-bit lane, then the largest as the least of
  // 255 less each.
  m = _mm_max_epu8(m, _mm_srli_epi16(m, 8));
  m = _mm_andnot_si128(m, _mm_set1_epi16(0xFF));
  return 255 - (static_cast<unsigned>(_mm_cvtsi128_si32(_mm_minpos_epu16(m))) & 0xFF);
}
inline uint64_t equal(V a, V b) { return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b))); }

#include "tools/kit/match_kernel.inc"

}  // namespace avx2
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,lzcnt,popcnt,sse4.1"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,lzcnt,popcnt,sse4.1")
#endif
namespace avx512 {

using V = __m512i;
constexpr int kLanes = 64;

inline V zero() { return _mm512_setzero_si512(); }
inline V splat(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
inline V load(const uint8_t* p) { return _mm512_loadu_si512(p); }
inline V step(V run, V window, V byte) {
  return _mm512_maskz_add_epi8(_mm512_cmpeq_epi8_mask(window, byte), run, splat(1));
}
inline V zero_lanes_below(V v, int n) { return _mm512_maskz_mov_epi8(~uint64_t{0} << n, v); }
inline V cap(V v) { return _mm512_min_epu8(v, splat(127)); }
inline V max(V a, V b) { return _mm512_max_epu8(a, b); }
inline V without_distance_one(V v) { return _mm512_maskz_mov_epi8(~(uint64_t{1} << 63), v); }
inline unsigned horizontal_max(V v) {
  typedef long long Whole __attribute__((vector_size(64)));
  const Whole w = reinterpret_cast<Whole>(v);
  const __m256i h = _mm256_max_epu8(reinterpret_cast<__m256i>(__builtin_shufflevector(w, w, 0, 1, 2, 3)),
                                    reinterpret_cast<__m256i>(__builtin_shufflevector(w, w, 4, 5, 6, 7)));
  return avx2::horizontal_max(h);
}
inline uint64_t equal(V a, V b) { return _mm512_cmpeq_epi8_mask(a, b); }

#include "tools/kit/match_kernel.inc"

}  // namespace avx512
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool available(MatchKernel kernel) {
#ifdef KIT_X86
  switch (kernel) {
    case MatchKernel::avx512:
      return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    case MatchKernel::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case MatchKernel::portable:
    case MatchKernel::best:
      return true;
  }
  return false;
#else
  return kernel == MatchKernel::portable || kernel == MatchKernel::best;
#endif
}

MatchKernel best_kernel() {
  static const MatchKernel best = available(MatchKernel::avx512) ? MatchKernel::avx512
                                  : available(MatchKernel::avx2) ? MatchKernel::avx2
                                                                 : MatchKernel::portable;
  return best;
}

}  // namespace

void find_matches(const MatchWindow& in, uint64_t from, uint64_t to, uint8_t* longest, MatchKernel kernel) {
  if (kernel == MatchKernel::best || !available(kernel)) kernel = best_kernel();
#ifdef KIT_X86
  if (kernel == MatchKernel::avx512) return avx512::scan(in, from, to, longest);
  if (kernel == MatchKernel::avx2) return avx2::scan(in, from, to, longest);
#endif
  portable::scan(in, from, to, longest);
}

MatchDistances::MatchDistances(MatchKernel kernel)
    : kernel_(kernel == MatchKernel::best || !available(kernel) ? best_kernel() : kernel) {
  std::fill(std::begin(head_), std::end(head_), kNone);
}

size_t MatchDistances::distance(const MatchWindow& in, uint64_t i, unsigned length) {
  auto at = [&](uint64_t g) { return in.bytes + (static_cast<int64_t>(g) - in.first); };
  // Positions further back than the window are not wanted.
  next_ = std::max<uint64_t>(next_, i > 1024 ? i - 1024 : 0);
  for (const uint8_t* p = at(next_); next_ < i; ++next_, ++p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // a match at i reads past i + 2, so this is there
    const uint32_t h = ((v & 0xFFFFFF) * 2654435761u) >> 20;
    before_[next_ % kRing] = head_[h];
    head_[h] = static_cast<uint32_t>(next_);
  }
  const uint8_t* here = at(i);
  size_t d = 0;
  if (i >= 1 && hash3(here - 1) == hash3(here)) {
#ifdef KIT_X86
    if (kernel_ == MatchKernel::avx512) d = avx512::tree_distance(in, i, length);
    else if (kernel_ == MatchKernel::avx2) d = avx2::tree_distance(in, i, length);
    else
#endif
      d = portable::tree_distance(in, i, length);
  } else {
    // The chain of i's hash, nearest first: every text that shares i's first
    // three bytes is on it. Most fail on their last byte.
    for (uint32_t x = head_[hash3(here)]; x != kNone && i - x <= 1024; x = before_[x % kRing]) {
      const uint64_t back = i - x;
      if (back < 2 || at(x)[length - 1] != here[length - 1]) continue;
      if (std::memcmp(at(x), here, length) == 0) {
        d = back;
        break;
      }
    }
  }
  // A distance under 16 is copied a pair at a time; a multiple of it that
  // reaches 16 back repeats the same bytes and copies wide.
  if (d >= 16) return d;
  const size_t wide = d * ((16 + d - 1) / d);
  return wide <= std::min<uint64_t>(i, 1024) && std::memcmp(here - wide, here, length) == 0 ? wide : d;
}

bool have_kernel(MatchKernel kernel) { return kernel == MatchKernel::best || available(kernel); }
