// An optimal parse. Every literal costs one byte, every match two, and every
// sixteenth token a flag word more, so the size of the rest of the stream
// depends only on the position and on how many tokens the current group holds
// already (its phase, 0 to 15; phase 0 opens a group). A backward pass finds
// the least size for every position and phase; among the matches at a
// position only the lengths matter (any distance that reaches a length does),
// so the longest match is enough. The forward pass then follows the choices
// that reach the least size: a literal when it does, else the longest match
// that does.
//
// Which choices reach the least size near the start can depend on the very
// end of the input (how the last group closes decides, through ties that
// span the whole input, which phase is cheaper anywhere), so no prefix of
// the stream is settled before the backward pass has come down to it. The
// backward pass therefore goes through the input in stretches, from the last
// to the first, and does two things at the start of each:
//
// - It keeps the few costs there that the stretch before needs, so that the
//   forward pass can find any stretch's costs again from them.
// - It follows the forward pass from every state it may enter the stretch
//   in. Those ways meet, in practice within a few thousand bytes: from where
//   they meet the forward pass is known, so its tokens up to the meeting
//   point of the stretch after are kept (a bit a token, and a match word a
//   match), and what the stretch knows up to its own meeting point is kept
//   for the stretch before, whose ways lead there.
//
// The forward pass then only writes the tokens kept. Tokens that outgrow
// their memory wait in an unnamed file beside the output. Where the ways do
// not meet within a few stretches, or no file takes the tokens, the
// backward pass stops keeping them and the forward pass finds the tokens
// before the earliest meeting point again itself: its stretches read a
// second time, their costs found again from those kept. Either way memory is
// bounded (a few stretches, 300 bytes for each stretch of input, the tokens'
// share), and the stream is the one the whole input parsed at once gives.
#include "tools/kit/compress.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "format/lzss.h"
#include "tools/kit/files.h"
#include "tools/kit/match_finder.h"

namespace {

constexpr int kPhases = 16;
// The pieces in which the forward pass reads the input again for the tokens
// kept; and how far back from where the states of the forward pass met
// the backward pass keeps what it knows, at most, for the stretches before.
constexpr size_t kReplayChunk = size_t{1} << 20;
constexpr uint64_t kKeptPositions = uint64_t{3} << 20;

// Least costs by phase, sixteen lanes. Costs grow by at most three a
// position; they are kept small by taking a multiple of 256 off every cost
// held now and then (see Parse), so sixteen bits hold them.
typedef int16_t Lanes __attribute__((vector_size(32)));
// In a struct, so that code built without 256-bit registers (the run's
// plain clone) may pass one: clang refuses a bare 256-bit vector there.
struct Row {
  Lanes v;
  int16_t operator[](int lane) const { return v[lane]; }
  friend Row operator+(Row a, Row b) { return {a.v + b.v}; }
  friend Row operator+(Row a, int16_t b) { return {a.v + b}; }
  Row& operator-=(int16_t b) {
    v -= b;
    return *this;
  }
};
constexpr int16_t kNever = 30000;  // a cost no parse reaches

inline Row least(Row a, Row b) { return {a.v < b.v ? a.v : b.v}; }

// The row of the phases one further on: lane p takes lane p + 1, lane 15
// lane 0.
inline Row next_phases(Row r) {
  return {__builtin_shufflevector(r.v, r.v, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0)};
}

inline Row splat(int16_t v) { return {Lanes{} + v}; }

// cost(i, phase): the least bytes from position i to the end of the stream.
// With p tokens in the group already (p > 0), the stream has 16 - p tokens
// before it pays its next flag word; phase 0 pays one at once and then has
// 16. More room never costs more, and one flag word covers any lack of it,
// so cost(i, p) for p = 1..15 rises with p from cost(i, 0) - 2 to at most
// cost(i, 0): two counts of steps describe a position.
//
// The forward pass only compares the costs of positions at most a match
// apart, and those differ by less than 256: a match of 66 bytes spares at
// most 66 literals and their flag words, and a parse from i gives one from
// any later position inside its next token for a few bytes more. So each
// position keeps its cost modulo 256, and its two counts, in one word: its
// entry.
inline uint16_t entry_of(Row r) {
  const Lanes d = r.v - r[0];
  // A true comparison is -1 in its lane: each lane adds its -2 steps to the
  // low four bits and its -1 steps to the high four, negated.
  Lanes count = (d == -2) + (d == -1) * 16;
  count += __builtin_shufflevector(count, count, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  count += __builtin_shufflevector(count, count, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3);
  count += __builtin_shufflevector(count, count, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1);
  count += __builtin_shufflevector(count, count, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0);
  return static_cast<uint16_t>(-count[0] << 8 | (r[0] & 255));
}

// cost(i, phase) modulo 256, from the entry of i.
inline uint8_t entry_cost(uint16_t entry, int phase) {
  const int low = entry >> 8 & 15, middle = entry >> 12;  // phases at -2, at -1
  return static_cast<uint8_t>(entry - (phase == 0 ? 0 : phase <= low ? 2 : phase <= low + middle ? 1 : 0));
}

// The whole row back from the cost of phase 0 and the entry.
inline Row row_of(int16_t cost, uint16_t entry) {
  const int low = entry >> 8 & 15, middle = entry >> 12;
  const Lanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Lanes 1..low are 2 below, the next `middle` lanes 1 below.
  const Lanes two = (lane >= 1) & (lane <= static_cast<int16_t>(low));
  const Lanes one = (lane > static_cast<int16_t>(low)) & (lane <= static_cast<int16_t>(low + middle));
  return {cost + two * 2 + one};
}

// The costs the backward pass needs at a stretch's start to go on below it,
// and the entries that the forward pass over the stretch before reads: those
// of the positions a token can reach from below.
constexpr uint64_t kKept = kLzssMaxMatch + 1;
struct Checkpoint {
  uint64_t position = 0;
  int16_t cost[kKept] = {};
  uint16_t entry[kKept] = {};
};

// The backward pass, one position at a time from the end down. A match
// from i ends anywhere in [i + 3, i + longest[i]], so the least cost after
// one comes from the rows of a stretch of at most 64 positions. The last 128
// rows are kept with the least of every stretch of 2, 4, ... 32 that starts
// at each, so that any stretch is covered by two of them.
class Parse {
 public:
  explicit Parse(uint64_t size) : size_(size) {
    for (auto& level : span_)
      for (Row& r : level) r = splat(kNever);
    // Past the end there is the end token: a match word, and at phase 0 the
    // flag word that holds it.
    Row end = splat(2);
    end.v[0] = 4;
    set(size, end);
    after_ = end;
  }

  uint64_t position() const { return position_; }
  // After the pass has come down to 0: the least size of the stream.
  uint64_t least_size() const { return static_cast<uint64_t>(after_[0]) + taken_off_; }

  // Positions [from, position()) in turn down; longest[i - from] is the
  // longest match at i, and entries[i - from] gets the entry of i.
  __attribute__((target_clones("avx2", "default"))) void run(uint64_t from, const uint8_t* longest,
                                                              uint16_t* entries) {
    const Row flag_word = [] {
      Row r{};
      r.v[0] = 2;  // paid by phase 0
      return r;
    }();
    for (uint64_t i = position_; i-- > from;) {
      const size_t length = longest[i - from];
      // Least cost after one token, by the phase after it.
      Row match = splat(kNever);
      if (length >= kLzssMinMatch) {
        const uint64_t low = i + kLzssMinMatch, high = i + length;
        const int level = std::min(31 - __builtin_clz(static_cast<unsigned>(high - low + 1)), kLevels - 1);
        match = least(span(level, low), span(level, high + 1 - (uint64_t{1} << level)));
      }
      after_ = next_phases(least(after_ + 1, match + 2)) + flag_word;
      set(i, after_);
      entries[i - from] = entry_of(after_);
      if (after_[0] >= kRebase) rebase(i);
    }
    position_ = from;
  }

  Checkpoint save() const {
    Checkpoint c;
    c.position = position_;
    for (uint64_t k = 0; k < kKept && position_ + k <= size_; ++k) {
      c.cost[k] = span(0, position_ + k)[0];
      c.entry[k] = entry_of(span(0, position_ + k));
    }
    return c;
  }

  void restore(const Checkpoint& c) {
    position_ = c.position;
    // Stretches that reach past the rows kept are never asked for below.
    for (uint64_t k = std::min<uint64_t>(kKept - 1, size_ - position_) + 1; k-- > 0;)
      set(position_ + k, row_of(c.cost[k], c.entry[k]));
    after_ = span(0, position_);
  }

 private:
  static constexpr size_t kRecent = 128;  // more than the longest match and one
  static constexpr int kLevels = 6;       // stretches of 1 to 32
  static constexpr int16_t kRebase = 8192;

  const Row& span(int level, uint64_t i) const { return span_[level][i % kRecent]; }
  void set(uint64_t i, Row r) {
    span_[0][i % kRecent] = r;
#pragma GCC unroll 8
    for (int level = 1; level < kLevels; ++level) {
      r = least(r, span(level - 1, i + (uint64_t{1} << (level - 1))));
      span_[level][i % kRecent] = r;
    }
  }

  // Costs only ever meet costs of positions a match apart; taking the same
  // multiple of 256 off every one held keeps them in range, and their
  // entries as they were.
  void rebase(uint64_t i) {
    const int16_t off = static_cast<int16_t>((after_[0] - 1024) & ~255);
    after_ -= off;
    taken_off_ += static_cast<uint64_t>(off);
    for (uint64_t x = i; x < i + kRecent && x <= size_; ++x)
      for (auto& level : span_) level[x % kRecent] -= off;
  }

  uint64_t size_;
  uint64_t position_ = size_;
  uint64_t taken_off_ = 0;  // by rebase, from every cost
  Row after_;  // the row of position_
  Row span_[kLevels][kRecent];  // by the stretch's size, then by position
};

// The stream: flag words and tokens, passed on a whole group at a time.
class Emitter {
 public:
  explicit Emitter(CompressOutput& out) : out_(out) {}
  void literal(uint8_t byte) {
    flag(true);
    group_[used_++] = byte;
    advance(1);
  }
  void match(size_t length, size_t distance) {
    flag(false);
    word(lzss_match_word(length, distance));
    advance(length);
  }
  bool end(std::string& error) {
    flag(false);
    word(kLzssEndToken);
    close_group();
    return flush(error);
  }
  bool ok(std::string& error) {
    if (buffered_ < kFlushAt) return true;
    return flush(error);
  }
  uint64_t size() const { return sent_ + buffered_ + used_; }
  uint64_t lead() const { return lead_; }

 private:
  static constexpr size_t kBuffer = 64 * 1024;
  static constexpr size_t kGroup = 2 + 2 * kPhases;
  static constexpr size_t kFlushAt = kBuffer - kGroup;

  void flag(bool literal) {
    if (phase_ == 0) {
      flags_ = 0;
      used_ = 2;
    }
    if (literal) flags_ |= static_cast<uint16_t>(1u << (15 - phase_));
    if (++phase_ == kPhases) {
      phase_ = 0;
      pending_close_ = true;
    }
  }
  void word(uint16_t w) {
    group_[used_++] = static_cast<uint8_t>(w);
    group_[used_++] = static_cast<uint8_t>(w >> 8);
  }
  void advance(size_t length) {
    written_ += length;
    if (written_ > size()) lead_ = std::max(lead_, written_ - size());
    if (pending_close_) close_group();
  }
  void close_group() {
    pending_close_ = false;
    group_[0] = static_cast<uint8_t>(flags_);
    group_[1] = static_cast<uint8_t>(flags_ >> 8);
    std::memcpy(buffer_.data() + buffered_, group_, used_);
    buffered_ += used_;
    used_ = 0;
  }
  bool flush(std::string& error) {
    if (buffered_ && !out_.stream(buffer_.data(), buffered_, error)) return false;
    sent_ += buffered_;
    buffered_ = 0;
    return true;
  }

  CompressOutput& out_;
  PageBuffer buffer_{kBuffer};
  size_t buffered_ = 0;
  uint8_t group_[kGroup];
  size_t used_ = 0;  // bytes of the open group, its flag word first
  uint16_t flags_ = 0;
  unsigned phase_ = 0;
  bool pending_close_ = false;
  uint64_t sent_ = 0, written_ = 0, lead_ = 0;
};

// Positions of the input with what the passes find at them: the longest
// match for [from, to), the entries for [from, to + kKept), and the bytes
// the match finder reads around them.
struct Stretch {
  uint64_t from = 0, to = 0;
  PageBuffer bytes;
  MatchWindow window{};
  std::vector<uint8_t> longest;
  std::vector<uint16_t> entries;

  bool load(CompressInput& in, uint64_t start, uint64_t end, std::string& error) {
    from = start, to = end;
    const int64_t first = static_cast<int64_t>(from) - static_cast<int64_t>(kMatchBefore);
    const uint64_t last = std::min(in.size(), to + kMatchAfter);
    const size_t length = static_cast<size_t>(static_cast<int64_t>(last) - first);
    bytes.resize(length);
    // Positions before the input read as zeros and are never matched.
    const size_t zeros = first < 0 ? static_cast<size_t>(-first) : 0;
    std::memset(bytes.data(), 0, zeros);
    if (!in.read(static_cast<uint64_t>(first + static_cast<int64_t>(zeros)), bytes.data() + zeros, length - zeros,
                 error))
      return false;
    window = {bytes.data(), first, in.size()};
    longest.resize(to - from);
    entries.resize(to - from + kKept);
    return true;
  }
  uint8_t byte(uint64_t i) const { return window.bytes[static_cast<int64_t>(i) - window.first]; }
  const uint8_t* at(uint64_t i) const { return window.bytes + (static_cast<int64_t>(i) - window.first); }
  uint8_t cost(uint64_t i, int phase) const { return entry_cost(entries[i - from], phase); }
};

// Where the forward pass is: its position and phase.
struct State {
  uint64_t at = 0;
  int phase = 0;
  friend bool operator==(const State&, const State&) = default;
};

// The token at a state: a literal (1) when it reaches the least cost, else
// the longest length that does (fewer, longer copies).
inline size_t choose(const Stretch& s, uint64_t at, int phase) {
  const int after = (phase + 1) % kPhases;
  const uint8_t target = static_cast<uint8_t>(s.cost(at, phase) - (phase == 0 ? 2 : 0));
  if (static_cast<uint8_t>(s.cost(at + 1, after) + 1) == target) return 1;
  for (size_t take = s.longest[at - s.from]; take >= kLzssMinMatch; --take)
    if (static_cast<uint8_t>(s.cost(at + take, after) + 2) == target) return take;
  return 1;  // not reached: the costs are sound
}

// Tokens kept between the passes: a flag per token (1 a literal, whose byte
// is read again) and a match word per match, in runs, each from a meeting
// point to the one after. Past `memory` bytes, the runs held go to a file
// (when there is one to be had) and only their places stay.
class Tokens {
 public:
  struct Run {
    State from;
    size_t tokens = 0, matches = 0;
    size_t first_flag_word = 0, first_word = 0;  // in memory, or
    int64_t offset = -1;                         // in the file: the flag words, then the match words
  };
  Tokens(size_t memory, int file) : memory_(memory), file_(file) {}

  void begin(State from) { runs_.push_back({from, 0, 0, flags_.size(), words_.size(), -1}); }
  void literal() { flag(true); }
  void match(uint16_t word) {
    flag(false);
    words_.push_back(word);
    ++runs_.back().matches;
  }
  // Forgets the last run.
  void drop() {
    flags_.resize(runs_.back().first_flag_word);
    words_.resize(runs_.back().first_word);
    runs_.pop_back();
  }
  // Whether the tokens stay within their share of memory, the runs held
  // moved to the file first when they outgrow it.
  // A file that cannot take them (full, say) is given up, and what it took
  // stays.
  bool fit() {
    if (held() <= memory_) return true;
    if (file_ < 0) return false;
    const int64_t start = end_;
    std::string error;
    for (Run& r : runs_) {
      if (r.offset >= 0) continue;
      r.offset = end_;
      if (put(flags_.data() + r.first_flag_word, (r.tokens + 63) / 64 * 8, error) &&
          put(words_.data() + r.first_word, r.matches * 2, error))
        continue;
      for (Run& undo : runs_)
        if (undo.offset >= start) undo.offset = -1;
      file_ = -1;
      return false;
    }
    flags_.clear(), words_.clear();
    return true;
  }
  const std::vector<Run>& runs() const { return runs_; }

  // The tokens of a run, from memory or the file.
  struct View {
    const uint64_t* flags;
    const uint16_t* words;
    bool literal(size_t k) const { return flags[k / 64] >> (k % 64) & 1; }
  };
  bool view(const Run& r, View& v, std::string& error) {
    if (r.offset < 0) {
      v = {flags_.data() + r.first_flag_word, words_.data() + r.first_word};
      return true;
    }
    read_flags_.resize((r.tokens + 63) / 64);
    read_words_.resize(r.matches);
    const size_t flag_bytes = read_flags_.size() * 8;
    if (!get(read_flags_.data(), flag_bytes, r.offset, error) ||
        !get(read_words_.data(), r.matches * 2, r.offset + static_cast<int64_t>(flag_bytes), error))
      return false;
    v = {read_flags_.data(), read_words_.data()};
    return true;
  }

 private:
  size_t held() const { return flags_.size() * 8 + words_.size() * 2; }
  void flag(bool literal) {
    Run& r = runs_.back();
    if (r.tokens % 64 == 0) flags_.push_back(0);
    if (literal) flags_.back() |= uint64_t{1} << (r.tokens % 64);
    ++r.tokens;
  }
  bool put(const void* data, size_t n, std::string& error) {
    if (!write_at(file_, data, n, end_, error)) return false;
    end_ += static_cast<int64_t>(n);
    return true;
  }
  bool get(void* data, size_t n, int64_t at, std::string& error) const { return read_at(file_, data, n, at, error); }

  size_t memory_;
  int file_;  // -1: none
  int64_t end_ = 0;
  std::vector<Run> runs_;  // in the order they were found: from the end of the input back
  std::vector<uint64_t> flags_;
  std::vector<uint16_t> words_;
  std::vector<uint64_t> read_flags_;
  std::vector<uint16_t> read_words_;
};

// Every state that a token from before `s.from` can leave the forward pass
// in (or the start, for the first stretch), followed until they are one:
// the state they meet in, or nothing when they reach the end of the input
// apart. Each step takes the lowest position; the states at a position are
// a mask of phases, and all of them lie within a match of the lowest.
inline std::optional<State> meeting(const Stretch& s, uint64_t size) {
  constexpr size_t kRing = 128;
  uint16_t phases[kRing] = {};
  size_t live = 0;
  const uint64_t last = s.from == 0 ? 0 : std::min<uint64_t>(s.from + kLzssMaxMatch - 1, size);
  for (uint64_t at = s.from; at <= last; ++at) {
    phases[at % kRing] = s.from == 0 ? 1 : 0xFFFF;
    live += s.from == 0 ? 1 : kPhases;
  }
  for (uint64_t at = s.from;; ++at) {
    uint16_t& here = phases[at % kRing];
    if (!here) continue;
    if (live == 1) return State{at, __builtin_ctz(here)};
    if (at >= s.to || at >= size) return std::nullopt;  // past what is known, or at the end, apart
    for (uint16_t rest = here; rest; rest &= static_cast<uint16_t>(rest - 1)) {
      const int phase = __builtin_ctz(rest);
      const uint64_t next = at + choose(s, at, phase);
      const uint16_t bit = static_cast<uint16_t>(1u << ((phase + 1) % kPhases));
      uint16_t& there = phases[next % kRing];
      live += (there & bit) == 0;
      there |= bit;
    }
    live -= static_cast<size_t>(__builtin_popcount(here));
    here = 0;
  }
}

// The forward pass through a stretch from `state`, each token to `token`,
// until it reaches `stop` (or the end of what the stretch covers).
template <typename Token>
inline State follow(const Stretch& s, State state, uint64_t stop, MatchDistances& distances, Token token) {
  while (state.at < stop && state.at < s.to) {
    const size_t take = choose(s, state.at, state.phase);
    token(state.at, take == 1 ? 0 : take,
          take == 1 ? 0 : distances.distance(s.window, state.at, s.longest[state.at - s.from]));
    state = {state.at + take, (state.phase + 1) % kPhases};
  }
  return state;
}

class MemoryInput : public CompressInput {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, uint8_t* into, size_t n, std::string&) override {
    if (n) std::memcpy(into, data_ + offset, n);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

class MemoryOutput : public CompressOutput {
 public:
  explicit MemoryOutput(std::vector<uint8_t>& stream) : stream_(stream) {}
  void input(const uint8_t*, size_t) override {}
  bool stream(const uint8_t* bytes, size_t n, std::string&) override {
    stream_.insert(stream_.end(), bytes, bytes + n);
    return true;
  }

 private:
  std::vector<uint8_t>& stream_;
};

}  // namespace

bool lzss_compress(CompressInput& in, CompressOutput& out, CompressResult& result, std::string& error,
                   const CompressOptions& options) {
  const uint64_t size = in.size();
  const uint64_t stretch = std::max<uint64_t>(options.stretch, 1);
  // The last stretch takes what is left over, so that none is short: the
  // states of the forward pass need room to meet in.
  const uint64_t count = std::max<uint64_t>(1, size / stretch);
  auto start_of = [&](uint64_t k) { return k < count ? k * stretch : size; };

  // Backward. At the start of each stretch the costs are kept for a second
  // look; and the states that the forward pass may enter the stretch in are
  // followed until they meet, since from there on the forward pass is known:
  // its tokens up to where those of the stretch after met are kept, and
  // what the stretch knows up to its meeting point is kept for the stretch
  // before. When the states do not meet, or the tokens grow past their
  // share of memory, the forward pass finds the rest again on its own.
  auto parse = std::make_unique<Parse>(size);
  std::vector<Checkpoint> kept(count + 1);
  kept[count] = parse->save();
  TemporaryFile spill(options.spill, error);
  error.clear();  // without a file, only memory holds tokens
  Tokens tokens(options.tokens, spill.fd());
  std::optional<State> settled;  // where the kept tokens start
  bool keeping = true;
  Stretch s, later;  // `later`: what the stretch after keeps
  later.from = later.to = size;
  later.entries.assign(kept[count].entry, kept[count].entry + kKept);
  for (uint64_t k = count; k-- > 0;) {
    const uint64_t from = start_of(k), to = start_of(k + 1);
    if (!s.load(in, from, keeping ? later.to : to, error)) return false;
    find_matches(s.window, from, to, s.longest.data());
    parse->run(from, s.longest.data(), s.entries.data());
    kept[k] = parse->save();
    if (!keeping) continue;
    std::copy(later.longest.begin(), later.longest.end(), s.longest.begin() + static_cast<ptrdiff_t>(to - from));
    std::copy(later.entries.begin(), later.entries.end(), s.entries.begin() + static_cast<ptrdiff_t>(to - from));
    const std::optional<State> meet = meeting(s, size);
    if (meet) {
      tokens.begin(*meet);
      MatchDistances distances;
      const State end = follow(s, *meet, settled ? settled->at : size, distances,
                               [&](uint64_t, size_t length, size_t distance) {
                                 if (length) tokens.match(lzss_match_word(length, distance));
                                 else tokens.literal();
                               });
      if (settled ? end != *settled : end.at != size) {
        tokens.drop();  // cannot happen: every state from before leads to the meeting point
        keeping = false;
        continue;
      }
      settled = meet;
      // What a state from before needs on its way to the meeting point.
      later.from = from, later.to = meet->at;
      later.longest.assign(s.longest.begin(), s.longest.begin() + static_cast<ptrdiff_t>(meet->at - from));
      later.entries.assign(s.entries.begin(), s.entries.begin() + static_cast<ptrdiff_t>(meet->at - from + kKept));
    } else if (settled) {
      keeping = false;  // cannot happen, as above
    } else {
      later.from = from, later.to = s.to;  // nothing met yet: keep it all
      later.longest = s.longest;
      later.entries = s.entries;
    }
    if (!tokens.fit() || later.to - later.from > std::max(3 * stretch, kKeptPositions)) keeping = false;
    if (!keeping) later = Stretch();
  }

  // Forward: the stretches before the kept tokens, each found again from
  // the costs kept at its end, then the kept tokens.
  const uint64_t least = parse->least_size();
  if (!out.begin(least, error)) return false;
  Emitter emit(out);
  uint64_t given = 0;  // input bytes passed on
  State state;
  const uint64_t found_to = settled ? settled->at : size;
  {
    MatchDistances distances;
    for (uint64_t k = 0; state.at < found_to; ++k) {
      const uint64_t from = start_of(k), to = start_of(k + 1);
      if (!s.load(in, from, to, error)) return false;
      find_matches(s.window, from, to, s.longest.data());
      parse->restore(kept[k + 1]);
      parse->run(from, s.longest.data(), s.entries.data());
      std::copy(kept[k + 1].entry, kept[k + 1].entry + kKept, s.entries.begin() + static_cast<ptrdiff_t>(to - from));
      const uint64_t have = std::min(size, to + kMatchAfter);
      if (have > given) {
        out.input(s.at(given), have - given);
        given = have;
      }
      bool ok = true;
      state = follow(s, state, found_to, distances, [&](uint64_t at, size_t length, size_t distance) {
        if (length) emit.match(length, distance);
        else emit.literal(s.byte(at));
        ok = ok && emit.ok(error);
      });
      if (!ok) return false;
    }
  }
  if (settled && state != *settled) {
    error = "the parse lost its way";  // cannot happen; the check would catch it too
    return false;
  }
  // The kept tokens, their literal bytes read again as the input goes by,
  // unless the stretch at hand still holds them (an input of one stretch
  // is read once).
  PageBuffer chunk;
  const uint8_t* bytes = nullptr;
  uint64_t chunk_from = found_to, chunk_to = found_to;
  const auto& runs = tokens.runs();
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    Tokens::View v;
    if (!tokens.view(*run, v, error)) return false;
    uint64_t at = run->from.at;
    size_t word = 0;
    for (size_t k = 0; k < run->tokens; ++k) {
      const bool literal = v.literal(k);
      const LzssMatch m = literal ? LzssMatch{1, 0} : lzss_match(v.words[word++]);
      if (at + m.length > chunk_to) {
        chunk_from = at, chunk_to = std::min<uint64_t>(size, at + kReplayChunk);
        if (static_cast<int64_t>(chunk_from) >= s.window.first && chunk_to <= std::min(size, s.to + kMatchAfter)) {
          bytes = s.at(chunk_from);
        } else {
          chunk.resize(kReplayChunk);
          if (!in.read(chunk_from, chunk.data(), chunk_to - chunk_from, error)) return false;
          bytes = chunk.data();
        }
        // Bytes given already are not given again.
        const uint64_t fresh = std::max(given, chunk_from);
        if (chunk_to > fresh) out.input(bytes + (fresh - chunk_from), chunk_to - fresh);
        given = std::max(given, chunk_to);
      }
      if (literal) {
        emit.literal(bytes[at - chunk_from]);
      } else {
        emit.match(m.length, m.distance);
      }
      if (!emit.ok(error)) return false;
      at += m.length;
    }
  }
  if (!emit.end(error)) return false;
  if (emit.size() != least) {
    error = "the stream is not of its least size";  // cannot happen; the check would catch a wrong stream
    return false;
  }
  result.stream_size = emit.size();
  result.lead = emit.lead();
  result.found_again = found_to;
  return true;
}

Compressed lzss_compress(const uint8_t* data, size_t size) {
  Compressed c;
  MemoryInput in(data, size);
  MemoryOutput out(c.stream);
  CompressResult result;
  std::string error;
  // Memory neither fails to read nor refuses to take the stream.
  lzss_compress(in, out, result, error, {.stretch = std::max<uint64_t>(size, 1)});
  c.lead = result.lead;
  return c;
}

void StreamCheck::fail(const char* why) {
  if (fault_.empty()) fault_ = std::string(why) + " at output byte " + std::to_string(at_);
}

void StreamCheck::input(const uint8_t* bytes, size_t n) {
  // Only the window behind the expansion is needed once it is checked.
  if (at_ - base_ > (size_t{1} << 20) + kLzssWindow) {
    const size_t drop = static_cast<size_t>(at_ - base_) - kLzssWindow;
    given_.erase(given_.begin(), given_.begin() + static_cast<ptrdiff_t>(drop));
    base_ += drop;
  }
  given_.insert(given_.end(), bytes, bytes + n);
}

bool StreamCheck::expect(uint64_t n) {
  if (at_ + n <= base_ + given_.size()) return true;
  fail("expands past its input");
  return false;
}

void StreamCheck::token(uint16_t word, bool literal, uint8_t byte) {
  const uint8_t* here = given_.data() + (at_ - base_);
  if (literal) {
    if (!expect(1)) return;
    if (*here != byte) return fail("a literal differs from its input");
    ++at_;
    lead_ = std::max(lead_, at_ > consumed_ ? at_ - consumed_ : 0);
    return;
  }
  if (word == kLzssEndToken) {
    ended_ = true;
    return;
  }
  const LzssMatch m = lzss_match(word);
  // Distance 1 copies a byte not yet written (the expander's pair rule):
  // no stream of ours holds one.
  if (m.distance < 2) return fail("a match at distance 1");
  if (m.distance > at_) return fail("a match reaches before the start");
  if (!expect(m.length)) return;
  // A copy byte by byte, overlap and all, gives the input exactly when each
  // byte equals the one `distance` before it.
  if (std::memcmp(here, here - m.distance, m.length) != 0) return fail("a match differs from its input");
  at_ += m.length;
  lead_ = std::max(lead_, at_ > consumed_ ? at_ - consumed_ : 0);
}

void StreamCheck::stream(const uint8_t* bytes, size_t n) {
  size_t k = 0;
  // Each byte is counted as it is taken, so that a token's lead counts its own.
  auto take = [&] {
    ++consumed_;
    return bytes[k++];
  };
  while (k < n && fault_.empty()) {
    if (ended_) return fail("bytes after the end token");
    if (flags_left_ == 0) {
      // A flag word, perhaps cut in two.
      held_[held_count_++] = take();
      if (held_count_ < 2) continue;
      flags_ = static_cast<uint16_t>(held_[0] | held_[1] << 8);
      flags_left_ = 16, held_count_ = 0;
      continue;
    }
    if (flags_ & 0x8000) {
      token(0, true, take());
    } else {
      held_[held_count_++] = take();
      if (held_count_ < 2) continue;
      held_count_ = 0;
      token(static_cast<uint16_t>(held_[0] | held_[1] << 8), false, 0);
    }
    flags_ = static_cast<uint16_t>(flags_ << 1);
    --flags_left_;
  }
}

std::string StreamCheck::verdict() const {
  if (!fault_.empty()) return fault_;
  if (!ended_) return "the stream has no end token";
  if (at_ != base_ + given_.size()) return "the stream gives " + std::to_string(at_) + " bytes of its input's " +
                                           std::to_string(base_ + given_.size());
  return "";
}
