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
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "format/lzss.h"

namespace {

constexpr int kPhases = 16;
constexpr size_t kMinDistance = 2;  // distance 1 does not repeat a byte
constexpr size_t kWindow = kLzssWindow;
constexpr size_t kHashBits = 12;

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
// root). The texts next to a new one in that order share the longest prefix
// with it, and the walk that inserts it passes by both.
class MatchTrees {
 public:
  MatchTrees(const uint8_t* data, size_t size)
      : data_(data), size_(size), head_(size_t{1} << kHashBits, kNone), child_(2 * kRing, kNone) {}

  // Inserts `at` and answers its longest match at distance 2 or more (0 when
  // under 3), with a distance for it.
  size_t insert(size_t at, size_t& distance) {
    size_t limit = limit_at(at);
    if (limit < static_cast<size_t>(kLzssMinMatch)) return 0;
    uint32_t& root = head_[hash3(data_ + at)];
    size_t best = 0;
    if (root != kNone && root + 1 == at) {
      // Distance 1 does not count. The text that the root replaced equals
      // the root as far as it counts, so it may match here at distance 2 or
      // more; in a run it matches as far as the limit, and nothing is longer.
      if (replaced_ != kNone && at - replaced_ <= kWindow) {
        best = common_length(data_ + replaced_, data_ + at, limit);
        distance = at - replaced_;
      }
      // Else the texts next to this one may hide below the root. The walk
      // below passes by the nearest on the side of the root it goes down;
      // the subtree on the other side is searched here (both, when the root
      // equals this text as far as it counts and the walk ends there).
      if (best < limit) {
        size_t len = common_length(data_ + root, data_ + at, limit);
        for (size_t side = 0; side < 2; ++side) {
          bool walked = len < limit && (data_[root + len] < data_[at + len]) == (side == 1);
          if (walked) continue;
          size_t other_distance = 0;
          size_t other = search(at, child_[slot(root) + side], limit, other_distance);
          if (other > best) best = other, distance = other_distance;
        }
      }
    }
    replaced_ = kNone;
    uint32_t node = root;
    root = static_cast<uint32_t>(at);
    uint32_t* below_slot = &child_[slot(at)];  // where the next smaller text hangs
    uint32_t* above_slot = &child_[slot(at) + 1];
    size_t below = 0, above = 0;  // common lengths with the bounds passed
    for (;;) {
      if (node == kNone || at - node > kWindow) {
        *below_slot = *above_slot = kNone;
        break;
      }
      size_t len = std::min(below, above);
      len += common_length(data_ + node + len, data_ + at + len, limit - len);
      if (len > best && at - node >= kMinDistance) best = len, distance = at - node;
      if (len == limit) {  // the same text as far as it counts: `at` takes its place
        replaced_ = node;
        *below_slot = child_[slot(node)];
        *above_slot = child_[slot(node) + 1];
        break;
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
    return best >= static_cast<size_t>(kLzssMinMatch) ? best : 0;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kRing = 2 * kWindow;  // more than a window of nodes
  size_t limit_at(size_t at) const { return std::min<size_t>(kLzssMaxMatch, size_ - at); }
  static size_t slot(size_t node) { return 2 * (node % kRing); }

  size_t search(size_t at, uint32_t node, size_t limit, size_t& distance) const {
    size_t best = 0, below = 0, above = 0;
    while (node != kNone && at - node <= kWindow) {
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
    return best;
  }

  const uint8_t* data_;
  size_t size_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> child_;  // per node: the smaller subtree, the larger
  uint32_t replaced_ = kNone;    // the node that the last insertion took the place of
};

// The longest match (0 when under 3) and a distance that gives it, for the
// positions [from, to): the trees need only the window before `from`.
void find_matches(const uint8_t* data, size_t size, size_t from, size_t to, uint8_t* longest, uint16_t* distance) {
  MatchTrees trees(data, size);
  size_t dist = 0;
  for (size_t i = from > kWindow ? from - kWindow : 0; i < from; ++i) trees.insert(i, dist);
  for (size_t i = from; i < to; ++i) {
    size_t best = trees.insert(i, dist);
    // A short distance is copied a pair at a time; a multiple of it that
    // reaches 16 back repeats the same bytes and copies wide.
    if (best && dist < 16) {
      size_t wide = dist * ((16 + dist - 1) / dist);
      if (wide <= std::min(i, kWindow) && common_length(data + i, data + i - wide, best) == best) dist = wide;
    }
    longest[i] = static_cast<uint8_t>(best);
    distance[i] = static_cast<uint16_t>(best ? dist : 0);
  }
}

// Every position, in pieces of a fixed size that threads take from the end
// backwards, so that the parse, which runs backwards too, can follow them.
// The answers do not depend on how many threads there are.
class MatchPieces {
 public:
  // The answers are left uninitialized: each thread's stores bring in the
  // pages of its own pieces, not the main thread beforehand.
  MatchPieces(const uint8_t* data, size_t size)
      : data_(data), size_(size), longest(new uint8_t[size]), distance(new uint16_t[size]) {
    pieces_ = (size + kPiece - 1) / kPiece;
    done_ = std::vector<std::atomic<bool>>(pieces_);
    if (pieces_ <= 1) {
      work();
      return;
    }
    size_t threads = std::min<size_t>({pieces_, kThreads, std::max<size_t>(1, std::thread::hardware_concurrency())});
    try {
      for (size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {  // no thread to be had: the work is done all the same
    }
    if (threads_.empty()) work();
  }
  ~MatchPieces() {
    for (auto& t : threads_) t.join();
  }
  MatchPieces(const MatchPieces&) = delete;
  MatchPieces& operator=(const MatchPieces&) = delete;

  // Waits until the answers for position `i` are in.
  void wait_for(size_t i) {
    size_t k = i / kPiece;
    if (k < ready_from_) done_[k].wait(false, std::memory_order_acquire), ready_from_ = k;
  }

 private:
  // Small enough that a file of a few hundred KiB keeps every thread busy
  // and the parse starts early; each piece first inserts the window before it.
  static constexpr size_t kPiece = size_t{1} << 14;
  // The parse runs behind the matches at about the speed of three threads;
  // more would only cost their start.
  static constexpr size_t kThreads = 4;
  void work() {
    for (size_t n; (n = next_++) < pieces_;) {
      size_t k = pieces_ - 1 - n;
      find_matches(data_, size_, k * kPiece, std::min(size_, (k + 1) * kPiece), longest.get(), distance.get());
      done_[k].store(true, std::memory_order_release);
      done_[k].notify_all();
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pieces_;
  std::atomic<size_t> next_{0};
  std::vector<std::atomic<bool>> done_;
  size_t ready_from_ = SIZE_MAX;  // every piece from here on is known done
  std::vector<std::thread> threads_;

 public:
  std::unique_ptr<uint8_t[]> longest;    // per position: the longest match, 0 when under 3
  std::unique_ptr<uint16_t[]> distance;  // and a distance that gives it
};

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
    word(lzss_match_word(length, dist));
    advance(length);
  }
  void end() {
    flag(false);
    word(kLzssEndToken);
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

// Least costs by phase, sixteen lanes at once, in two halves of eight.
typedef int32_t Half __attribute__((vector_size(8 * sizeof(int32_t))));

struct Row {
  Half lo, hi;  // phases 0-7, 8-15
  int32_t operator[](int phase) const { return phase < 8 ? lo[phase] : hi[phase - 8]; }
  Row operator+(int32_t n) const { return {lo + n, hi + n}; }
  Row operator+(const Row& o) const { return {lo + o.lo, hi + o.hi}; }
};

inline Row least(const Row& a, const Row& b) { return {a.lo < b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi}; }

// The row of the phases one further on: lane p takes lane p + 1, lane 15
// lane 0.
inline Row next_phases(const Row& r) {
  return {__builtin_shufflevector(r.lo, r.hi, 1, 2, 3, 4, 5, 6, 7, 8),
          __builtin_shufflevector(r.hi, r.lo, 1, 2, 3, 4, 5, 6, 7, 8)};
}

// cost(i, phase): the least bytes from position i to the end of the stream.
// With p tokens in the group already (p > 0), the stream has 16 - p tokens
// before it pays its next flag word; phase 0 pays one at once and then has
// 16. More room never costs more, and one flag word covers any lack of it,
// so cost(i, p) for p = 1..15 rises with p from cost(i, 0) - 2 to at most
// cost(i, 0): two counts of steps describe a position. The rows of the last
// positions done, which the parse reads, are also kept whole.
//
// The forward pass only compares the costs of positions at most a match
// apart, and those differ by less than 256: a match of 66 bytes spares at
// most 66 literals and their flag words, and a parse from i gives one from
// any later position inside its next token for a few bytes more. So each
// position keeps its cost modulo 256, and its two counts, in one word.
class Costs {
 public:
  explicit Costs(size_t size) : entry_(size + 1) {}
  // cost(i, phase) modulo 256.
  uint8_t at(size_t i, int phase) const {
    int low = entry_[i] >> 8 & 15, middle = entry_[i] >> 12;  // phases at -2, at -1
    return static_cast<uint8_t>(entry_[i] - (phase == 0 ? 0 : phase <= low ? 2 : phase <= low + middle ? 1 : 0));
  }
  // For the kRecent positions done last.
  const Row& row(size_t i) const { return recent_[i % kRecent]; }
  void set(size_t i, const Row& r) {
    recent_[i % kRecent] = r;
    Half lo = r.lo - r[0], hi = r.hi - r[0];
    // A true comparison is -1 in its lane: each lane adds its -2 steps to the
    // low four bits and its -1 steps to the high four, negated.
    Half count = (lo == -2) + (hi == -2) + ((lo == -1) + (hi == -1)) * 16;
    count += __builtin_shufflevector(count, count, 4, 5, 6, 7, 0, 1, 2, 3);
    count += __builtin_shufflevector(count, count, 2, 3, 0, 1, 2, 3, 0, 1);
    count += __builtin_shufflevector(count, count, 1, 0, 1, 0, 1, 0, 1, 0);
    entry_[i] = static_cast<uint16_t>(-count[0] << 8 | (r[0] & 255));
  }

 private:
  static constexpr size_t kRecent = 128;  // more than the longest match and one
  std::vector<uint16_t> entry_;  // the counts above, the cost below
  Row recent_[kRecent];
};

// The positions a match from i can end at, [i + 3, i + longest[i]], lose one
// at the top when i steps down and gain i + 3 at the bottom; the top never
// rises, since the match at i is still one shorter at i + 1. So the least
// costs over them come from a queue of two stacks with running minima.
class EndQueue {
 public:
  explicit EndQueue(const Costs& costs) : costs_(costs) {}
  void push(uint32_t at) { in_.put(at, least(costs_.row(at), in_.least())); }
  void pop() {
    if (out_.empty()) {
      while (!in_.empty()) {
        uint32_t at = in_.at[--in_.size];
        out_.put(at, least(costs_.row(at), out_.least()));
      }
    }
    --out_.size;
  }
  bool empty() const { return in_.empty() && out_.empty(); }
  uint32_t top() const { return out_.empty() ? in_.at[1] : out_.at[out_.size - 1]; }
  // Of an empty queue: a cost no parse reaches.
  Row least_row() const { return least(in_.least(), out_.least()); }

 private:
  struct Stack {
    static constexpr int kDepth = kLzssMaxMatch + 2;
    // Entry 0 stands below every stack with a cost no parse reaches, so
    // that running minima need no test for an empty stack.
    Row min[kDepth];
    uint32_t at[kDepth];
    size_t size = 1;
    Stack() { min[0] = Row{{}, {}} + kNever; }
    bool empty() const { return size == 1; }
    const Row& least() const { return min[size - 1]; }
    void put(uint32_t position, Row r) {
      at[size] = position;
      min[size++] = r;
    }
  };
  static constexpr int32_t kNever = INT32_MAX / 2;
  const Costs& costs_;
  Stack in_, out_;  // in_ holds the lowest positions, its top the lowest
};

}  // namespace

// clang 14 leaves calls from other files to a function with clones
// unresolved, so only GCC builds them.
#if defined(__clang__)
#define KIT_CLONES
#else
#define KIT_CLONES __attribute__((target_clones("avx2", "default")))
#endif

KIT_CLONES Compressed lzss_compress(const uint8_t* data, size_t size) {
  MatchPieces matches(data, size);
  const uint8_t* longest = matches.longest.get();
  const uint16_t* distance = matches.distance.get();

  auto flag_cost = [](int phase) { return phase == 0 ? 2 : 0; };
  const Row kFlagWord = {{2}, {}};  // paid by phase 0
  Costs costs(size);
  Row after = kFlagWord + 2;  // the row of the position after i: at first the end token
  costs.set(size, after);
  EndQueue ends(costs);
  for (size_t i = size; i-- > 0;) {
    matches.wait_for(i);
    if (i + kLzssMinMatch <= size) ends.push(static_cast<uint32_t>(i + kLzssMinMatch));
    size_t reach = i + std::max<size_t>(longest[i], kLzssMinMatch - 1);
    while (!ends.empty() && ends.top() > reach) ends.pop();

    // Least cost after one token, by the phase after it. Without a match the
    // queue is empty.
    Row match = ends.least_row();
    if (longest[i] && ends.top() < reach) {  // the window rose after all: look at every end
      for (size_t l = kLzssMinMatch; l <= longest[i]; ++l) match = least(match, costs.row(i + l));
    }
    Row next = least(after + 1, match + 2);
    after = next_phases(next) + kFlagWord;
    costs.set(i, after);
  }

  Compressed out;
  out.stream.reserve(static_cast<size_t>(after[0]));  // the row of position 0 now: the least size
  Emitter emit(out);
  int phase = 0;
  for (size_t i = 0; i < size;) {
    int after = (phase + 1) % kPhases;
    uint8_t target = static_cast<uint8_t>(costs.at(i, phase) - flag_cost(phase));
    auto reaches = [&](size_t j, int token) { return static_cast<uint8_t>(costs.at(j, after) + token) == target; };
    size_t take = 1;
    if (!reaches(i + 1, 1)) {
      // The longest length that reaches the least cost: fewer, longer copies.
      for (take = longest[i]; take >= kLzssMinMatch && !reaches(i + take, 2); --take) {
      }
      if (take < kLzssMinMatch) take = 1;  // not reached: the costs are sound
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
