#include "format/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lzss_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex(const std::string& text) {
  Bytes b;
  unsigned v;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    std::sscanf(text.c_str() + i, "%2x", &v);
    b.push_back(static_cast<uint8_t>(v));
    ++i;
  }
  return b;
}

std::string to_hex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
    s += buf;
  }
  return s;
}

const char* name(ExpandStatus s) {
  switch (s) {
    case ExpandStatus::ok: return "ok";
    case ExpandStatus::input_short: return "input_short";
    case ExpandStatus::output_full: return "output_full";
    case ExpandStatus::bad_distance: return "bad_distance";
    case ExpandStatus::overtakes_input: return "overtakes_input";
  }
  return "?";
}

constexpr uint8_t kFill = 0xEE;  // what the output block holds before expansion

struct Case {
  const char* what;
  std::string stream;  // hex
  size_t room;
  ExpandStatus status;
  std::string output;  // hex, the bytes written
  size_t consumed;
};

std::string repeat(const std::string& hex_bytes, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += (i ? " " : "") + hex_bytes;
  return s;
}

const std::string k16Literals = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50";

const Case kCases[] = {
    // E000: three literals, a match, the end; 0C02: length 6, distance 3.
    {"worked example", "00 E0  61 62 63  02 0C  00 00", 9, ExpandStatus::ok, "61 62 63 61 62 63 61 62 63", 9},
    // FFFF: sixteen literals; then a new flag word 0000 whose first token ends.
    {"end token opens the second group", "FF FF " + k16Literals + " 00 00  00 00", 16, ExpandStatus::ok,
     k16Literals, 22},
    // C000: two literals, then FC01: length 63 + 3 = 66, distance 1 + 1 = 2.
    {"length 66 at distance 2", "00 C0  78 79  01 FC  00 00", 68, ExpandStatus::ok, repeat("78 79", 34), 8},
    // Flag word 0000, the end token at once; the byte after it is not read.
    {"empty stream, byte after it", "00 00  00 00  FF", 0, ExpandStatus::ok, "", 4},
    // 8000: one literal; 0800: length 5 at distance 1, which the pair copy
    // would fill from a byte not yet written: damage, not consumed.
    {"distance 1", "00 80  61  00 08  00 00", 6, ExpandStatus::bad_distance, "61", 3},
    {"no input", "", 10, ExpandStatus::input_short, "", 0},
    {"truncated flag word", "00", 10, ExpandStatus::input_short, "", 0},
    // Sixteen literals, then one byte of the next flag word.
    {"truncated second flag word", "FF FF " + k16Literals + " 00", 16, ExpandStatus::input_short, k16Literals, 18},
    // 8000 promises a literal that is not there.
    {"truncated literal", "00 80", 10, ExpandStatus::input_short, "", 2},
    // The match word 0C02 has only its low byte.
    {"truncated match word", "00 E0  61 62 63  02", 10, ExpandStatus::input_short, "61 62 63", 5},
    // 8000: one literal; 0002: length 3, distance 3, with one byte written.
    // A token that cannot be carried out is not counted as consumed.
    {"distance before the start", "00 80  61  02 00  00 00", 10, ExpandStatus::bad_distance, "61", 3},
    // 0400: length 4, distance 1, before anything was written.
    {"match first", "00 00  00 04", 10, ExpandStatus::bad_distance, "", 2},
    // C000: x y; 13 x FC01: 2 + 13 * 66 = 860 bytes; 03FF: length 3 at
    // distance 1024, too far back.
    {"distance 1024 with 860 written", "00 C0  78 79 " + repeat("01 FC", 13) + " FF 03", 2000,
     ExpandStatus::bad_distance, repeat("78 79", 1 + 13 * 33), 4 + 13 * 2},
    // The match of 6 needs 9 bytes of room.
    {"match past the room", "00 E0  61 62 63  02 0C  00 00", 8, ExpandStatus::output_full, "61 62 63", 5},
    {"literal past the room", "00 E0  61 62 63  02 0C  00 00", 2, ExpandStatus::output_full, "61 62", 4},
};

// Runs the stream in a block filled with kFill; `pad` bytes of FF follow the
// stream, and the room grows by `extra` (far from the bounds, whole groups
// are decoded at once).
ExpandResult run(const Case& c, size_t pad, size_t extra, Bytes& out) {
  Bytes in = hex(c.stream);
  size_t size = in.size();
  in.resize(size + pad, 0xFF);
  out.assign(c.room + extra, kFill);
  return lzss_expand(in.data(), pad ? in.size() : size, out.data(), out.size());
}

// With `exact_room`, nothing may be written past the output either (only a
// wide copy far from the bounds may write ahead, inside the room).
void check(const Case& c, const ExpandResult& r, const Bytes& out, bool exact_room) {
  const char* how = exact_room ? "" : " (far from the bounds)";
  std::string got = to_hex(out.data(), r.written);
  EXPECT_EQ(name(r.status), std::string(name(c.status))) << c.what << how;
  EXPECT_EQ(got, to_hex(hex(c.output).data(), hex(c.output).size())) << c.what << how;
  EXPECT_EQ(r.consumed, c.consumed) << c.what << how;
  for (size_t i = r.written; exact_room && i < out.size(); ++i)
    ASSERT_EQ(out[i], kFill) << c.what << ": wrote past its output at " << i;
}

TEST(stream_expand, HandBuiltStreams) {
  for (const Case& c : kCases) {
    Bytes out;
    check(c, run(c, 0, 0, out), out, true);
    // Input and room to spare change nothing for a stream that ends or fails
    // by itself.
    bool by_itself = c.status == ExpandStatus::ok || c.status == ExpandStatus::bad_distance;
    if (by_itself) check(c, run(c, 64, 2048, out), out, false);
  }
}

// A random stream of `tokens` tokens and the end token. Distances favour the
// short ones; unless `valid`, they sometimes reach past the start. No
// distance 1, which stops a stream at once (OutputFollowsFromTheStreamAlone).
// `literal_odds` in 0..100.
struct Generated {
  Bytes stream;
  size_t expanded = 0;
  size_t worst_lead = 0;  // most that output ever ran ahead of input
};

Generated generate(std::mt19937& rng, int tokens, int literal_odds, bool valid) {
  Generated g;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
  size_t flag_at = 0;
  for (int t = 0; t <= tokens; ++t) {
    if (t % 16 == 0) {
      flag_at = g.stream.size();
      g.stream.insert(g.stream.end(), {0, 0});
    }
    int limit = static_cast<int>(std::min<size_t>(g.expanded + (valid ? 0 : 8), 1024));
    int distance = pick(0, 3) == 0 ? pick(2, std::min(limit, 20)) : pick(2, limit);
    uint16_t w = 0;  // the end token after the last
    if (t < tokens && (limit < 2 || pick(0, 99) < literal_odds)) {
      unsigned bit = 15 - t % 16;
      g.stream[flag_at + bit / 8] |= static_cast<uint8_t>(1 << bit % 8);
      g.stream.push_back(static_cast<uint8_t>(pick('a', 'e')));
      g.expanded += 1;
    } else {
      if (t < tokens) {
        int length = pick(0, 1) ? pick(3, 66) : pick(3, 10);
        w = static_cast<uint16_t>((length - 3) << 10 | (distance - 1));
        g.expanded += static_cast<size_t>(length);
      }
      g.stream.insert(g.stream.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    }
    if (g.expanded > g.stream.size()) g.worst_lead = std::max(g.worst_lead, g.expanded - g.stream.size());
  }
  return g;
}

std::string first_difference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "first difference at " + std::to_string(i);
  return a.size() == b.size() ? "" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// What differs between the reference's expansion (a, into want) and the
// expander's (b, into got): status, counts or bytes; "" when nothing does.
std::string differs(const ExpandResult& a, Bytes want, const ExpandResult& b, Bytes got) {
  if (a.status != b.status) return std::string("status ") + name(b.status) + ", not " + name(a.status);
  if (a.written != b.written || a.consumed != b.consumed)
    return "wrote " + std::to_string(b.written) + " for " + std::to_string(b.consumed) + ", not " +
           std::to_string(a.written) + " for " + std::to_string(a.consumed);
  want.resize(a.written);
  got.resize(a.written);
  return first_difference(got, want);
}

// Random streams, whole, cut short, with too little or plenty of room: the
// fast paths must give exactly what the byte-at-a-time reading gives.
TEST(stream_expand, MatchesTheByteRuleOnRandomStreams) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 600; ++round) {
    bool valid = round % 3 != 0;
    Generated g = generate(rng, 1 + static_cast<int>(rng() % 400), static_cast<int>(rng() % 100), valid);
    size_t rooms[] = {g.expanded, g.expanded + 5000, g.expanded / 2, rng() % (g.expanded + 1)};
    size_t cuts[] = {g.stream.size(), rng() % (g.stream.size() + 1)};
    for (size_t room : rooms) {
      for (size_t cut : cuts) {
        Bytes want(room, kFill), got(room, kFill);
        ExpandResult a = reference_expand(g.stream.data(), cut, want.data(), room);
        ExpandResult b = lzss_expand(g.stream.data(), cut, got.data(), room);
        std::string where = "round " + std::to_string(round) + " room " + std::to_string(room) + " cut " +
                            std::to_string(cut);
        ASSERT_EQ(differs(a, want, b, got), "") << where;
      }
    }
  }
}

// A stream of tokens: a literal byte, or a match of {length, distance}.
struct Token {
  bool literal;
  uint8_t byte;
  int length, distance;
};

Bytes encode(const std::vector<Token>& tokens) {
  Bytes s;
  size_t flag_at = 0;
  for (size_t t = 0; t <= tokens.size(); ++t) {
    if (t % 16 == 0) {
      flag_at = s.size();
      s.insert(s.end(), {0, 0});
    }
    if (t == tokens.size()) {
      s.insert(s.end(), {0, 0});  // the end token
    } else if (tokens[t].literal) {
      const unsigned bit = 15 - t % 16;
      s[flag_at + bit / 8] |= static_cast<uint8_t>(1 << bit % 8);
      s.push_back(tokens[t].byte);
    } else {
      const uint16_t w = lzss_match_word(static_cast<size_t>(tokens[t].length), static_cast<size_t>(tokens[t].distance));
      s.insert(s.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    }
  }
  return s;
}

// Tokens of 1220 bytes of output in 11 whole groups: past them every
// distance reaches inside the output.
std::vector<Token> settled_history() {
  std::vector<Token> tokens;
  for (int i = 0; i < 11 * 16; ++i)
    tokens.push_back(i >= 32 && i % 4 == 3 ? Token{false, 0, 30, 2 + i % 29}
                                           : Token{true, static_cast<uint8_t>(i * 7), 0, 0});
  return tokens;
}

// Every distance up to 40 with every length, between literals, where the
// wide path copies in chunks of 8, 16 and 32 bytes: each must be the byte
// rule's copy, and what a chunk wrote past the match must be overwritten by
// what follows. Near the start, and past the first 1024 bytes of output,
// where every distance but 1 reaches inside the output and near matches go
// their own way.
TEST(stream_expand, EveryDistanceAndLengthOnTheWidePath) {
  const std::vector<Token> history = settled_history();
  for (const bool settled : {false, true}) {
    for (int distance = kLzssMinDistance; distance <= 40; ++distance) {
      for (int length = kLzssMinMatch; length <= kLzssMaxMatch; ++length) {
        std::vector<Token> tokens;
        if (settled) tokens = history;
        for (int i = 0; i < distance; ++i) tokens.push_back({true, static_cast<uint8_t>('a' + i % 26), 0, 0});
        tokens.push_back({false, 0, length, distance});
        tokens.push_back({false, 0, 3, distance + length});  // a match right after a match
        for (uint8_t b : {'X', 'Y', 'Z'}) tokens.push_back({true, b, 0, 0});
        Bytes stream = encode(tokens);
        const size_t size = stream.size();
        stream.resize(size + 100, 0xFF);  // input to spare: the wide path runs
        Bytes want(3000, kFill), got(3000, kFill);
        const ExpandResult a = reference_expand(stream.data(), stream.size(), want.data(), want.size());
        const ExpandResult b = lzss_expand(stream.data(), stream.size(), got.data(), got.size());
        const std::string where = std::string(settled ? "past 1024 bytes, " : "") + "distance " +
                                  std::to_string(distance) + " length " + std::to_string(length);
        ASSERT_EQ(name(a.status), std::string("ok")) << where;
        ASSERT_EQ(name(b.status), std::string("ok")) << where;
        ASSERT_EQ(b.written, a.written) << where;
        ASSERT_GT(b.written, settled ? 1220u : 0u) << where;
        ASSERT_EQ(b.consumed, size) << where;
        want.resize(a.written);
        got.resize(a.written);
        ASSERT_EQ(first_difference(got, want), "") << where;
      }
    }
  }
}

// Past the first 1024 bytes of output only distance 1 (and the end token,
// which reads as distance 1) stops a stream: at each place in a group, after
// literals or matches, near and far, the stop comes where the byte rule
// stops, and it is the token's own. The groups are walked a few at a time:
// the stop's group comes first, second or third of them, after groups of
// literals alone.
TEST(stream_expand, StopsWhereTheByteRuleStopsPastTheFirstWindow) {
  for (int literal_groups = 0; literal_groups < 3; ++literal_groups) {
    std::vector<Token> history = settled_history();
    for (int i = 0; i < 16 * literal_groups; ++i) history.push_back({true, static_cast<uint8_t>('A' + i % 26), 0, 0});
    for (const uint16_t stop : {uint16_t{0x0000}, uint16_t{0x0400}, uint16_t{0xFC00}}) {
      for (int at = 0; at < 16; ++at) {
        for (int before : {0, 1, 2}) {  // literals, far matches, near matches
          std::vector<Token> tokens = history;
          for (int i = 0; i < at; ++i)
            tokens.push_back(before == 0 ? Token{true, static_cast<uint8_t>('a' + i), 0, 0}
                                         : Token{false, 0, 3 + i, before == 1 ? 700 - i : 2 + i});
          tokens.push_back({false, 0, 3, 100});  // overwritten by the stop below
          for (int i = 0; i < 40; ++i) tokens.push_back({true, 'Z', 0, 0});
          Bytes stream = encode(tokens);
          // The token after the history and `at` more: walk the groups.
          size_t pos = 0;
          for (size_t t = 0; t <= history.size() + static_cast<size_t>(at); ++t) {
            if (t % 16 == 0) pos += 2;
            if (t == history.size() + static_cast<size_t>(at)) break;
            pos += tokens[t].literal ? 1 : 2;
          }
          stream[pos] = static_cast<uint8_t>(stop);
          stream[pos + 1] = static_cast<uint8_t>(stop >> 8);
          const size_t size = stream.size();
          for (size_t pad : {size_t{0}, size_t{100}}) {
            Bytes in = stream;
            in.resize(size + pad, 0xFF);
            Bytes want(5000, kFill), got(5000, kFill);
            const ExpandResult a = reference_expand(in.data(), in.size(), want.data(), want.size());
            const ExpandResult b = lzss_expand(in.data(), in.size(), got.data(), got.size());
            const std::string where = std::to_string(literal_groups) + " groups of literals, stop " +
                                      std::to_string(stop) + " at " + std::to_string(at) + " after " +
                                      std::to_string(before) + " pad " + std::to_string(pad);
            ASSERT_EQ(name(a.status), std::string(stop == 0 ? "ok" : "bad_distance")) << where;
            ASSERT_EQ(a.consumed, stop == 0 ? pos + 2 : pos) << where;
            ASSERT_EQ(differs(a, want, b, got), "") << where;
          }
        }
      }
    }
  }
}

// Groups of every count of matches, 0 to 16, the matches first, last and
// spread out: the wide path finds where the next group starts from the count
// of matches in this one, before it has walked the group.
TEST(stream_expand, EveryCountOfMatchesInAGroup) {
  for (int arrangement = 0; arrangement < 3; ++arrangement) {
    std::vector<Token> tokens;
    for (int i = 0; i < 32; ++i) tokens.push_back({true, static_cast<uint8_t>('a' + i % 26), 0, 0});  // two groups
    for (int count = 0; count <= 16; ++count) {
      for (int t = 0; t < 16; ++t) {
        const bool match = arrangement == 0 ? t < count : arrangement == 1 ? t >= 16 - count : t * count % 16 < count;
        if (match)
          tokens.push_back({false, 0, 3 + (count + t) % 40, 2 + (count * 7 + t) % 30});
        else
          tokens.push_back({true, static_cast<uint8_t>('A' + (count + t) % 26), 0, 0});
      }
    }
    Bytes stream = encode(tokens);
    const size_t size = stream.size();
    for (size_t pad : {size_t{0}, size_t{100}}) {  // without and with input to spare
      Bytes in = stream;
      in.resize(size + pad, 0xFF);
      Bytes want(20000, kFill), got(20000, kFill);
      const ExpandResult a = reference_expand(in.data(), in.size(), want.data(), want.size());
      const ExpandResult b = lzss_expand(in.data(), in.size(), got.data(), got.size());
      const std::string where = "arrangement " + std::to_string(arrangement) + " pad " + std::to_string(pad);
      ASSERT_EQ(name(a.status), std::string("ok")) << where;
      ASSERT_EQ(name(b.status), std::string("ok")) << where;
      ASSERT_EQ(b.consumed, size) << where;
      ASSERT_EQ(b.written, a.written) << where;
      want.resize(a.written);
      got.resize(a.written);
      ASSERT_EQ(first_difference(got, want), "") << where;
    }
  }
}

// The wide path writes past a token, and must still stay inside the room:
// groups of the longest output, every kind of copy last, and each room from
// the exact size up, so that some group starts just where the wide path may
// still take it (with input to spare). Bytes past the room must keep what
// they held (the address sanitizer can miss a wide store that only partly
// leaves its block).
TEST(stream_expand, WidePathStaysInsideTheRoom) {
  constexpr size_t kGuard = 64;
  for (int last : {3, 16, 17, 32, 33, 48, 49, 64, 66}) {
    for (int distance : {9, 16, 40}) {
      std::vector<Token> tokens;
      for (int i = 0; i < 48; ++i) tokens.push_back({true, static_cast<uint8_t>('a' + i % 26), 0, 0});
      for (int g = 0; g < 3 * 16; ++g) tokens.push_back({false, 0, kLzssMaxMatch, distance});
      tokens.push_back({false, 0, last, distance});
      tokens.push_back({true, 'Z', 0, 0});
      Bytes stream = encode(tokens);
      stream.resize(stream.size() + 100, 0xFF);  // input to spare: the wide path runs to the end
      Bytes want(20000);
      const ExpandResult a = reference_expand(stream.data(), stream.size(), want.data(), want.size());
      ASSERT_EQ(name(a.status), std::string("ok"));
      want.resize(a.written);
      for (size_t room = a.written; room <= a.written + kLzssGroupOutput + 100; ++room) {
        Bytes out(room + kGuard, kFill);
        const ExpandResult b = lzss_expand(stream.data(), stream.size(), out.data(), room);
        const std::string where = "last " + std::to_string(last) + " distance " + std::to_string(distance) +
                                  " room " + std::to_string(room);
        ASSERT_EQ(name(b.status), std::string("ok")) << where;
        for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], kFill) << where << ": wrote past the room at " << i;
        out.resize(b.written);
        ASSERT_EQ(first_difference(out, want), "") << where;
      }
    }
  }
}

// Going on from output already made, as a window does: a stream cut at a
// group's start and expanded in two pieces gives the bytes of one piece.
TEST(stream_expand, GoesOnFromOutputAlreadyMade) {
  std::mt19937 rng(4321);
  for (int round = 0; round < 200; ++round) {
    Generated g = generate(rng, 1 + static_cast<int>(rng() % 600), static_cast<int>(rng() % 100), true);
    Bytes want(g.expanded, kFill);
    ASSERT_EQ(reference_expand(g.stream.data(), g.stream.size(), want.data(), want.size()).status, ExpandStatus::ok);
    // The groups' starts, walked as the flags say.
    std::vector<size_t> groups;
    for (size_t at = 0; at + 2 <= g.stream.size();) {
      groups.push_back(at);
      const unsigned flags = g.stream[at] | g.stream[at + 1] << 8;
      at += 2;
      for (int bit = 15; bit >= 0 && at < g.stream.size(); --bit) at += flags >> bit & 1 ? 1 : 2;
    }
    const size_t cut = groups[rng() % groups.size()];
    Bytes got(g.expanded, kFill);
    const ExpandResult head = lzss_expand(g.stream.data(), cut, got.data(), got.size());
    ASSERT_EQ(head.consumed, cut);
    const ExpandResult tail = lzss_expand_at(g.stream.data() + cut, g.stream.size() - cut, got.data(), head.written,
                                             got.size());
    const std::string where = "round " + std::to_string(round) + " cut " + std::to_string(cut);
    EXPECT_EQ(name(tail.status), std::string("ok")) << where;
    EXPECT_EQ(tail.written, g.expanded) << where;
    EXPECT_EQ(tail.consumed, g.stream.size() - cut) << where;
    EXPECT_EQ(first_difference(got, want), "") << where;

    // The whole groups alone pause at a group's start; the rest goes on there.
    Bytes again(g.expanded, kFill);
    const ExpandResult fast = lzss_expand_groups(g.stream.data(), g.stream.size(), again.data(), 0, again.size());
    if (fast.status != ExpandStatus::ok) {
      ASSERT_NE(std::find(groups.begin(), groups.end(), fast.consumed), groups.end()) << where;
      const ExpandResult rest = lzss_expand_at(g.stream.data() + fast.consumed, g.stream.size() - fast.consumed,
                                               again.data(), fast.written, again.size());
      EXPECT_EQ(name(rest.status), std::string("ok")) << where;
    }
    EXPECT_EQ(first_difference(again, want), "") << where;
  }
}

// Expansion in place: the stream at the top of the output block. The archive
// layout leaves 4096 bytes to spare; the tightest layout starts the stream
// just as far up as the output ever runs ahead of it.
TEST(stream_expand, InPlace) {
  std::mt19937 rng(99);
  for (int tokens : {50, 3000, 12000}) {
    Generated g = generate(rng, tokens, 30, true);
    Bytes want(g.expanded, kFill);
    ASSERT_EQ(reference_expand(g.stream.data(), g.stream.size(), want.data(), want.size()).status,
              ExpandStatus::ok);
    ASSERT_LE(g.worst_lead, g.expanded - g.stream.size() + 4096) << "the generated stream breaks the margin";
    for (size_t start : {g.expanded - g.stream.size() + 4096, g.worst_lead}) {
      size_t block = std::max(g.expanded, start + g.stream.size());
      Bytes buffer(block, kFill);
      std::copy(g.stream.begin(), g.stream.end(), buffer.begin() + static_cast<long>(start));
      ExpandResult r = lzss_expand(buffer.data() + start, g.stream.size(), buffer.data(), block);
      std::string where = std::to_string(tokens) + " tokens, stream at " + std::to_string(start);
      EXPECT_EQ(name(r.status), std::string("ok")) << where;
      EXPECT_EQ(r.written, g.expanded) << where;
      buffer.resize(g.expanded);
      EXPECT_EQ(first_difference(buffer, want), "") << where;
    }
  }
}


// Whatever the stream, what the expander writes follows from the stream
// alone: not from what the output block held before, nor from the room
// around it (which picks the fast paths), nor from where the stream lies.
// Distance 1 is the case to watch: the pair copy would read the byte it is
// about to write.
TEST(stream_expand, OutputFollowsFromTheStreamAlone) {
  std::mt19937 rng(77);
  std::vector<Bytes> streams = {
      // 8000: a; 0800: length 5 at distance 1.
      hex("00 80  61  00 08  00 00"),
      // C000: a b; FC00: length 66 at distance 1; then three more.
      hex("00 C0  61 62  00 FC  00 FC  00 FC  00 FC  00 00"),
  };
  for (int round = 0; round < 300; ++round) {
    Generated g = generate(rng, 1 + static_cast<int>(rng() % 300), static_cast<int>(rng() % 60), round % 2 == 0);
    // Turn some matches into distance 1: walk the tokens as the flags say.
    Bytes& s = g.stream;
    for (size_t at = 0; at + 2 <= s.size();) {
      unsigned flags = s[at] | s[at + 1] << 8;
      at += 2;
      for (int bit = 15; bit >= 0 && at < s.size(); --bit) {
        if (flags >> bit & 1) {
          ++at;
          continue;
        }
        if (at + 2 > s.size()) break;
        if ((s[at] | s[at + 1]) != 0 && rng() % 4 == 0) {
          s[at] = 0;
          s[at + 1] = static_cast<uint8_t>(s[at + 1] & 0xFC);
          if (s[at + 1] == 0) s[at + 1] = 0x04;  // not the end token
        }
        at += 2;
      }
    }
    streams.push_back(s);
  }
  for (size_t n = 0; n < streams.size(); ++n) {
    const Bytes& stream = streams[n];
    const size_t room = 40000;
    Bytes want(room, 0);
    const ExpandResult a = reference_expand(stream.data(), stream.size(), want.data(), room);
    ASSERT_NE(name(a.status), std::string("output_full")) << "stream " << n << " needs more room";
    want.resize(a.written);
    struct Layout {
      const char* what;
      uint8_t fill;
      size_t extra;    // room past what the reference needed
      bool in_place;   // the stream at the top of the output block
    } layouts[] = {
        {"zeros, exact room", 0x00, 0, false},
        {"EE, exact room", 0xEE, 0, false},
        {"EE, room to spare", 0xEE, 5000, false},
        {"55, in place", 0x55, 4096, true},
    };
    for (const Layout& l : layouts) {
      std::string where = "stream " + std::to_string(n) + ", " + l.what;
      const size_t out_room = a.written + l.extra;
      Bytes block(out_room + (l.in_place ? stream.size() : 0), l.fill);
      const uint8_t* in = stream.data();
      if (l.in_place) {
        std::copy(stream.begin(), stream.end(), block.end() - static_cast<long>(stream.size()));
        in = block.data() + block.size() - stream.size();
      }
      const ExpandResult b = lzss_expand(in, stream.size(), block.data(), l.in_place ? block.size() : out_room);
      ASSERT_EQ(name(b.status), std::string(name(a.status))) << where;
      ASSERT_EQ(b.written, a.written) << where;
      ASSERT_EQ(b.consumed, a.consumed) << where;
      block.resize(b.written);
      ASSERT_EQ(first_difference(block, want), "") << where;
    }
  }
}

}  // namespace
