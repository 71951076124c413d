// Expansion as a stream through a bounded window, held against the
// byte-at-a-time reading of the whole stream in one buffer of the same room.
#include "format/lzss_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lzss_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSmallPiece = 2 * kLzssGroupOutput;  // the least piece a window takes

// The stream in pieces of random size (1 to `most` bytes), or stopping after
// `stop_after` reads.
class PieceSource final : public LzssSource {
 public:
  PieceSource(const Bytes& stream, size_t cut, std::mt19937& rng, size_t most)
      : stream_(stream), cut_(cut), rng_(rng), most_(most) {}
  bool read(uint8_t* into, size_t room, size_t& got) override {
    EXPECT_GT(room, 0u);
    if (reads++ == stop_after) return false;
    got = std::min({cut_ - at_, room, 1 + rng_() % most_});
    std::copy_n(stream_.begin() + static_cast<long>(at_), got, into);
    at_ += got;
    return true;
  }
  size_t reads = 0, stop_after = SIZE_MAX;

 private:
  const Bytes& stream_;
  size_t cut_, at_ = 0;
  std::mt19937& rng_;
  size_t most_;
};

// Keeps what it is given and checks the piece grid: every write but the last
// is one whole piece.
class PieceSink final : public LzssSink {
 public:
  explicit PieceSink(size_t piece) : piece_(piece) {}
  bool write(const uint8_t* data, size_t n) override {
    EXPECT_TRUE(n > 0 && n <= piece_);
    EXPECT_EQ(out.size() % piece_, 0u) << "a piece short of whole before the last";
    if (writes++ == stop_after) return false;
    out.insert(out.end(), data, data + n);
    return true;
  }
  Bytes out;
  size_t writes = 0, stop_after = SIZE_MAX;

 private:
  size_t piece_;
};

// Random streams: literals and matches, which may reach up to `slack` bytes
// before the start of the output (damage), the longest often, so that the
// output runs far ahead of the input. `lead` is the most that output
// ran ahead of input at a group's start or the end token.
struct Generated {
  Bytes stream;
  size_t expanded = 0;
  size_t lead = 0;
  std::vector<std::pair<size_t, size_t>> checks;  // written and consumed at each group's start and the end token
};

Generated generate(std::mt19937& rng, size_t tokens, unsigned literal_odds, size_t slack) {
  Generated g;
  auto pick = [&](size_t lo, size_t hi) { return lo + rng() % (hi - lo + 1); };
  auto lead = [&] {
    if (g.expanded > g.stream.size()) g.lead = std::max(g.lead, g.expanded - g.stream.size());
    g.checks.emplace_back(g.expanded, g.stream.size());
  };
  size_t flag_at = 0;
  for (size_t t = 0; t <= tokens; ++t) {
    if (t % 16 == 0) {
      lead();
      flag_at = g.stream.size();
      g.stream.insert(g.stream.end(), {0, 0});
    }
    const size_t reach = std::min<size_t>(g.expanded + slack, kLzssWindow);
    if (t < tokens && (reach < 2 || rng() % 100 < literal_odds)) {
      const unsigned bit = 15 - t % 16;
      g.stream[flag_at + bit / 8] |= static_cast<uint8_t>(1 << bit % 8);
      g.stream.push_back(static_cast<uint8_t>(pick('a', 'h')));
      ++g.expanded;
      continue;
    }
    uint16_t w = kLzssEndToken;
    if (t < tokens) {
      const size_t length = rng() % 2 ? kLzssMaxMatch : pick(kLzssMinMatch, kLzssMaxMatch);
      // The farthest reach often: the history a window keeps must hold it.
      w = lzss_match_word(length, rng() % 4 ? pick(kLzssMinDistance, reach) : reach);
      g.expanded += length;
    } else {
      lead();
    }
    g.stream.insert(g.stream.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
  }
  return g;
}

struct Expanded {
  LzssStreamResult result;
  Bytes out;
};

Expanded expand_in_pieces(const Bytes& stream, size_t cut, const LzssStreamShape& shape, std::mt19937& rng,
                          size_t most) {
  PieceSource source(stream, cut, rng, most);
  PieceSink sink(shape.piece);
  Bytes memory(lzss_window_bytes(shape), 0xEE);
  Expanded e{lzss_expand_stream(source, sink, memory.data(), shape), {}};
  e.out = std::move(sink.out);
  return e;
}

// What the sink should get: the reference's output in `room`, cut or padded
// with zeros to `size`.
Bytes expected(const Bytes& stream, size_t cut, size_t room, size_t size, ExpandResult& r) {
  Bytes out(room, 0xEE);
  r = reference_expand(stream.data(), cut, out.data(), room);
  std::fill(out.begin() + static_cast<long>(r.written), out.end(), 0);
  out.resize(size, 0);
  return out;
}

std::string first_difference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "first difference at " + std::to_string(i);
  return a.size() == b.size() ? "" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Whole, cut, damaged (matches reaching before the output), with too little
// room or plenty, in pieces of every size: the bytes, the status, the
// counts of the whole stream in one buffer.
TEST(lzss_stream, GivesWhatTheWholeStreamGives) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 400; ++round) {
    const size_t tokens = 1 + rng() % (round % 10 == 0 ? 40000 : 1500);
    Generated g = generate(rng, tokens, static_cast<unsigned>(rng() % 100), round % 4 == 0 ? 6 : 0);
    if (round % 5 == 0 && !g.stream.empty()) g.stream[rng() % g.stream.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    const size_t cut = round % 3 == 0 ? rng() % (g.stream.size() + 1) : g.stream.size();
    LzssStreamShape shape;
    shape.room = std::vector<size_t>{g.expanded, g.expanded + 4111, g.expanded / 2, rng() % (g.expanded + 1)}[rng() % 4];
    shape.size = std::vector<size_t>{g.expanded, shape.room, g.expanded + 70000, rng() % (g.expanded + 1)}[rng() % 4];
    shape.piece = kSmallPiece + rng() % 3000;
    shape.pieces = 1 + rng() % 4;
    shape.input = 1 + rng() % 5000;
    const size_t most = std::vector<size_t>{1, 37, 65000}[rng() % 3];
    const std::string where = "round " + std::to_string(round) + ": room " + std::to_string(shape.room) + " size " +
                              std::to_string(shape.size) + " cut " + std::to_string(cut) + " of " +
                              std::to_string(g.stream.size()) + ", piece " + std::to_string(shape.piece) + " x " +
                              std::to_string(shape.pieces) + ", reads of at most " + std::to_string(most);
    ExpandResult want;
    const Bytes want_out = expected(g.stream, cut, shape.room, shape.size, want);
    const Expanded got = expand_in_pieces(g.stream, cut, shape, rng, most);
    ASSERT_FALSE(got.result.interrupted) << where;
    ASSERT_EQ(static_cast<int>(got.result.stream.status), static_cast<int>(want.status)) << where;
    ASSERT_EQ(got.result.stream.written, want.written) << where;
    ASSERT_EQ(got.result.stream.consumed, want.consumed) << where;
    ASSERT_EQ(first_difference(got.out, want_out), "") << where;
  }
}

// Hand-built edges: each as lzss_expand in one buffer.
TEST(lzss_stream, Edges) {
  struct Row {
    const char* name;
    Bytes stream;
    uint64_t room, size;
  };
  const Bytes abc = {0x00, 0xE0, 'a', 'b', 'c', 0x02, 0x0C, 0x00, 0x00};  // abcabcabc
  const Row rows[] = {
      {"empty input", {}, 100, 5},
      {"a lone byte", {0x00}, 100, 0},
      {"end token first", {0x00, 0x00, 0x00, 0x00}, 0, 0},
      {"abc", abc, 9, 9},
      {"abc in too little room", abc, 8, 8},
      {"abc padded past a piece", abc, 9, 3 * kSmallPiece + 5},
      {"abc cut to less", abc, 9, 4},
      {"distance 1", {0x00, 0x80, 'a', 0x00, 0x08, 0x00, 0x00}, 100, 10},
      {"no end token", {0x00, 0xE0, 'a', 'b', 'c'}, 100, 3},
  };
  std::mt19937 rng(5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LzssStreamShape shape;
    shape.room = row.room;
    shape.size = row.size;
    shape.piece = kSmallPiece;
    ExpandResult want;
    const Bytes want_out = expected(row.stream, row.stream.size(), row.room, row.size, want);
    for (size_t most : {1, 100}) {
      const Expanded got = expand_in_pieces(row.stream, row.stream.size(), shape, rng, most);
      EXPECT_EQ(static_cast<int>(got.result.stream.status), static_cast<int>(want.status));
      EXPECT_EQ(got.result.stream.written, want.written);
      EXPECT_EQ(got.result.stream.consumed, want.consumed);
      EXPECT_EQ(first_difference(got.out, want_out), "");
    }
  }
}

// The source or the sink saying stop ends the expansion there: nothing more
// is read or written.
TEST(lzss_stream, StopsWhenTold) {
  std::mt19937 rng(9);
  Generated g = generate(rng, 20000, 50, 0);
  LzssStreamShape shape;
  shape.room = shape.size = g.expanded;
  shape.piece = kSmallPiece;
  shape.pieces = 2;
  shape.input = 500;
  Bytes memory(lzss_window_bytes(shape));
  for (size_t stop = 0; stop < 4; ++stop) {
    PieceSource source(g.stream, g.stream.size(), rng, 500);
    PieceSink sink(shape.piece);
    source.stop_after = stop;
    EXPECT_TRUE(lzss_expand_stream(source, sink, memory.data(), shape).interrupted);
    EXPECT_EQ(source.reads, stop + 1);

    PieceSource whole(g.stream, g.stream.size(), rng, 500);
    PieceSink cut(shape.piece);
    cut.stop_after = stop;
    EXPECT_TRUE(lzss_expand_stream(whole, cut, memory.data(), shape).interrupted);
    EXPECT_EQ(cut.writes, stop + 1);
    EXPECT_EQ(cut.out.size(), stop * shape.piece);
  }
}

// The window is bounded whatever the stream's size, and a small stream
// takes no more than it needs.
TEST(lzss_stream, WindowIsBounded) {
  LzssStreamShape shape;
  shape.piece = 65000;
  shape.pieces = 16;
  shape.input = 65000;
  for (uint64_t room : {uint64_t{1} << 20, uint64_t{1} << 32, uint64_t{1} << 40}) {
    shape.room = shape.size = room;
    EXPECT_LT(lzss_window_bytes(shape), size_t{8} << 20) << room;
  }
  shape.room = shape.size = 100;
  shape.input = 100;
  EXPECT_LT(lzss_window_bytes(shape), 2000u);
}

// The in-place layout: the body at `margin`, ending at the top of the block,
// the output from byte 0. A stream that keeps the margin gives what it gives
// alone; one whose output passes the place of unread input stops there as
// damage, with what it gave up to that group's start (or its end token).
TEST(lzss_stream, InPlaceMargin) {
  std::mt19937 rng(31);
  int overtaken = 0, kept = 0;
  for (int round = 0; round < 300; ++round) {
    Generated g = generate(rng, 1 + rng() % 3000, static_cast<unsigned>(rng() % 40), 0);
    // Margins about the stream's own lead: just enough, a little short, or
    // short of the lead at some point on the way.
    size_t margin = g.lead;
    if (round % 3 == 1) margin -= std::min<size_t>(g.lead, rng() % 200);
    if (round % 3 == 2) {
      const auto [written, consumed] = g.checks[rng() % g.checks.size()];
      margin = written > consumed ? written - consumed - 1 : 0;
    }
    LzssStreamShape shape;
    shape.room = std::max(margin + g.stream.size(), g.expanded);
    shape.size = g.expanded;
    shape.margin = margin;
    shape.piece = kSmallPiece + rng() % 2000;
    shape.pieces = 1 + rng() % 3;
    shape.input = 1 + rng() % 3000;
    const std::string where = "round " + std::to_string(round) + " margin " + std::to_string(margin) + " lead " +
                              std::to_string(g.lead);
    const Expanded got = expand_in_pieces(g.stream, g.stream.size(), shape, rng, 1 + rng() % 4000);
    ExpandResult alone;
    const Bytes alone_out = expected(g.stream, g.stream.size(), shape.room, shape.size, alone);
    ASSERT_EQ(alone.status, ExpandStatus::ok) << where;
    if (margin >= g.lead) {
      ++kept;
      ASSERT_EQ(static_cast<int>(got.result.stream.status), static_cast<int>(ExpandStatus::ok)) << where;
      ASSERT_EQ(first_difference(got.out, alone_out), "") << where;
      // And in place the stream gives the same bytes.
      Bytes block(shape.room, 0xEE);
      std::copy(g.stream.begin(), g.stream.end(), block.begin() + static_cast<long>(margin));
      const ExpandResult r = reference_expand(block.data() + margin, g.stream.size(), block.data(), block.size());
      ASSERT_EQ(r.written, g.expanded) << where;
      block.resize(g.expanded);
      ASSERT_EQ(first_difference(block, Bytes(alone_out.begin(), alone_out.begin() + static_cast<long>(g.expanded))),
                "")
          << where;
      continue;
    }
    ++overtaken;
    const ExpandResult& r = got.result.stream;
    ASSERT_EQ(static_cast<int>(r.status), static_cast<int>(ExpandStatus::overtakes_input)) << where;
    // Stopped where the output first passed the unread input: a prefix of
    // the stream alone, zeros after it.
    const auto first = *std::find_if(g.checks.begin(), g.checks.end(),
                                     [&](const std::pair<size_t, size_t>& c) { return c.first > c.second + margin; });
    ASSERT_EQ(r.written, first.first) << where;
    ASSERT_EQ(r.consumed, first.second) << where;
    Bytes want(alone_out.begin(), alone_out.begin() + static_cast<long>(r.written));
    want.resize(shape.size, 0);
    ASSERT_EQ(first_difference(got.out, want), "") << where;
  }
  EXPECT_GT(overtaken, 20);
  EXPECT_GT(kept, 20);
}

// Hand-built: C000, a b and 14 matches of 66 at distance 2 (FC01) run 894
// bytes ahead of their 32 bytes of input. After them either a group whose
// literal x comes before the end token, or (13 matches) the end token as the
// group's last token.
TEST(lzss_stream, OvertakingFoundAtAGroupStartOrTheEndToken) {
  auto matches = [](int n) {
    Bytes s = {0x00, 0xC0, 'a', 'b'};
    for (int i = 0; i < n; ++i) s.insert(s.end(), {0x01, 0xFC});
    return s;
  };
  Bytes two_groups = matches(14), one_group = matches(13);
  two_groups.insert(two_groups.end(), {0x00, 0x80, 'x', 0x00, 0x00});
  one_group.insert(one_group.end(), {0x00, 0x00});
  struct Row {
    const char* name;
    const Bytes& stream;
    size_t margin;
    ExpandStatus status;
    size_t written, consumed;
  };
  const Row rows[] = {
      {"the second group's start kept", two_groups, 894, ExpandStatus::ok, 927, 37},
      {"the second group's start passed", two_groups, 893, ExpandStatus::overtakes_input, 926, 32},
      {"the end token kept", one_group, 830, ExpandStatus::ok, 860, 32},
      {"the end token passed", one_group, 829, ExpandStatus::overtakes_input, 860, 30},
      {"no margin", one_group, kLzssNoMargin, ExpandStatus::ok, 860, 32},
  };
  std::mt19937 rng(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LzssStreamShape shape;
    shape.room = shape.size = 2000;
    shape.margin = row.margin;
    shape.piece = kSmallPiece;
    for (size_t most : {1, 7, 100}) {
      const Expanded got = expand_in_pieces(row.stream, row.stream.size(), shape, rng, most);
      EXPECT_EQ(static_cast<int>(got.result.stream.status), static_cast<int>(row.status));
      EXPECT_EQ(got.result.stream.written, row.written);
      EXPECT_EQ(got.result.stream.consumed, row.consumed);
    }
  }
}

}  // namespace
