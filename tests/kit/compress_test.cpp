#include "tools/kit/compress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "format/lzss.h"
#include "lzss_reference.h"
#include "temp_dir.h"
#include "tools/kit/match_finder.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string first_difference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "first difference at " + std::to_string(i);
  return a.size() == b.size() ? "" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// The stream expanded by the installer's expander, which must read it as the
// byte-at-a-time reference of the format does.
Bytes expand(const Bytes& stream, size_t size) {
  Bytes out(size), plain(size);
  ExpandResult r = lzss_expand(stream.data(), stream.size(), out.data(), out.size());
  ExpandResult p = reference_expand(stream.data(), stream.size(), plain.data(), plain.size());
  EXPECT_EQ(r.status, ExpandStatus::ok);
  EXPECT_EQ(p.status, ExpandStatus::ok);
  EXPECT_EQ(r.consumed, stream.size()) << "bytes after the end token";
  EXPECT_EQ(r.written, p.written);
  out.resize(r.written);
  plain.resize(p.written);
  EXPECT_TRUE(out == plain) << "the expander and the reference differ";
  return out;
}

// Walks the tokens: no distance 1 (the expander would not repeat a byte), and
// the largest lead of output over input, as the in-place margin counts it.
size_t check_tokens(const Bytes& s, std::string& fault) {
  size_t ip = 0, written = 0, lead = 0;
  for (;;) {
    unsigned flags = s[ip] | s[ip + 1] << 8;
    ip += 2;
    for (int k = 15; k >= 0; --k) {
      if (flags >> k & 1) {
        ++ip;
        ++written;
      } else {
        unsigned w = s[ip] | s[ip + 1] << 8;
        ip += 2;
        if (w == 0) return lead;
        if ((w & 0x3FF) == 0) fault = "distance 1 at input " + std::to_string(ip - 2);
        written += (w >> 10) + 3;
      }
      if (written > ip) lead = std::max(lead, written - ip);
    }
  }
}

// The longest match at each position, found by trying every distance 2..1024.
std::vector<size_t> longest_matches(const Bytes& d) {
  size_t n = d.size();
  std::vector<size_t> longest(n, 0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t dist = 2; dist <= std::min<size_t>(i, 1024); ++dist) {
      size_t l = 0;
      while (l < 66 && i + l < n && d[i + l] == d[i + l - dist]) ++l;
      longest[i] = std::max(longest[i], l);
    }
  }
  return longest;
}

// The least stream size by trying every parse: at each position a literal or
// a match of any length that some distance 2..1024 gives; the size counts one
// flag word per 16 tokens, the end token included.
size_t brute_force_size(const Bytes& d) {
  size_t n = d.size();
  const std::vector<size_t> longest = longest_matches(d);
  // memo[i][t]: least bytes of tokens from position i on, with t tokens
  // before it; the flag words are counted at the end from the token count.
  std::vector<std::vector<size_t>> memo(n + 1, std::vector<size_t>(n + 1, SIZE_MAX));
  auto best = [&](auto&& self, size_t i, size_t t) -> size_t {
    if (i == n) return 2 + 2 * ((t + 1 + 15) / 16);  // the end token, every flag word
    size_t& m = memo[i][t];
    if (m != SIZE_MAX) return m;
    size_t v = 1 + self(self, i + 1, t + 1);
    for (size_t l = 3; l <= longest[i]; ++l) v = std::min(v, 2 + self(self, i + l, t + 1));
    return m = v;
  };
  return best(best, 0, 0);
}

TEST(kit_compress, OptimalAgainstEveryParse) {
  std::mt19937 rng(7);
  std::vector<Bytes> inputs = {{}, {'a'}, {'a', 'a', 'a', 'a'}, Bytes(300, 0)};
  for (int round = 0; round < 400; ++round) {
    size_t n = rng() % 120;
    int alphabet = 1 + static_cast<int>(rng() % 4);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>('a' + rng() % alphabet);
    inputs.push_back(b);
  }
  for (const Bytes& in : inputs) {
    std::string shown(in.begin(), in.begin() + static_cast<long>(std::min<size_t>(in.size(), 60)));
    Compressed c = lzss_compress(in.data(), in.size());
    ASSERT_EQ(c.stream.size(), brute_force_size(in)) << shown;
    ASSERT_EQ(first_difference(expand(c.stream, in.size()), in), "") << shown;
    std::string fault;
    EXPECT_EQ(c.lead, check_tokens(c.stream, fault)) << shown;
    EXPECT_EQ(fault, "") << shown;
  }
}

// The first `limit` bytes of a file.
Bytes real_file(const char* path, size_t limit) {
  std::ifstream f(path, std::ios::binary);
  Bytes b(std::istreambuf_iterator<char>(f), {});
  b.resize(std::min(b.size(), limit));
  return b;
}

// The least stream size by a plain walk over (position, tokens in the
// current group), with the longest match at each position found by trying
// every distance: fit for inputs far longer than every parse can be tried on.
size_t plain_least_size(const Bytes& d) {
  size_t n = d.size();
  const std::vector<size_t> longest = longest_matches(d);
  // cost[i][p]: the least bytes from position i on with p tokens in the
  // group; a token at phase 0 first pays the group's flag word.
  std::vector<std::array<size_t, 16>> cost(n + 1);
  for (size_t p = 0; p < 16; ++p) cost[n][p] = 2 + (p == 0 ? 2 : 0);
  for (size_t i = n; i-- > 0;) {
    for (size_t p = 0; p < 16; ++p) {
      size_t q = (p + 1) % 16, v = 1 + cost[i + 1][q];
      for (size_t l = 3; l <= longest[i]; ++l) v = std::min(v, 2 + cost[i + l][q]);
      cost[i][p] = v + (p == 0 ? 2 : 0);
    }
  }
  return cost[0][0];
}

// Inputs whose streams run to many KiB and across the pieces that match
// finding is split into.
TEST(kit_compress, OptimalOnLongInputs) {
  std::mt19937 rng(5);
  Bytes words, noisy, program = real_file("/proc/self/exe", 50000);
  const char* vocabulary[] = {"disk ", "drive ", "setup ", "a", "aaaa", "\r\n", "0123456789"};
  while (words.size() < 60000) {
    const char* w = vocabulary[rng() % 7];
    words.insert(words.end(), w, w + std::char_traits<char>::length(w));
  }
  for (int i = 0; i < 40000; ++i) noisy.push_back(static_cast<uint8_t>(rng() % 3 ? 'a' + rng() % 3 : rng()));
  // Random bytes that repeat only at the farthest distance, with a byte
  // changed now and then: every match lies a whole window back.
  Bytes far(1024);
  for (auto& c : far) c = static_cast<uint8_t>(rng());
  while (far.size() < 50000) far.push_back(rng() % 50 ? far[far.size() - 1024] : static_cast<uint8_t>(rng()));
  struct Row {
    const char* what;
    const Bytes& data;
  } rows[] = {{"words", words}, {"noisy", noisy}, {"far", far}, {"this program", program}};
  for (const Row& row : rows) {
    Compressed c = lzss_compress(row.data.data(), row.data.size());
    EXPECT_EQ(c.stream.size(), plain_least_size(row.data)) << row.what;
    EXPECT_EQ(first_difference(expand(c.stream, row.data.size()), row.data), "") << row.what;
  }
}

TEST(kit_compress, RoundTrips) {
  std::mt19937 rng(11);
  Bytes random(100000), runs, text, periodic;
  for (auto& c : random) c = static_cast<uint8_t>(rng());
  for (int i = 0; i < 3000; ++i) runs.insert(runs.end(), rng() % 200, static_cast<uint8_t>(rng() % 3));
  const char* words[] = {"the ", "setup ", "disk ", "install ", "of ", "drive ", "\r\n", "MIRALUNE "};
  while (text.size() < 150000) {
    const char* w = words[rng() % 8];
    text.insert(text.end(), w, w + std::char_traits<char>::length(w));
  }
  for (int i = 0; i < 70000; ++i) periodic.push_back(static_cast<uint8_t>(i % 7 + (i % 1100 == 0)));
  struct Row {
    const char* what;
    Bytes data;
  } rows[] = {
      {"empty", {}},  {"one byte", {42}}, {"runs", runs}, {"random", random}, {"text", text},
      {"periodic", periodic}, {"this program", real_file("/proc/self/exe", 300000)},
  };
  for (const Row& row : rows) {
    Compressed c = lzss_compress(row.data.data(), row.data.size());
    EXPECT_EQ(first_difference(expand(c.stream, row.data.size()), row.data), "") << row.what;
    std::string fault;
    EXPECT_EQ(c.lead, check_tokens(c.stream, fault)) << row.what;
    EXPECT_EQ(fault, "") << row.what;
    // Literals cost 9 bits at most: 1/8 more than the data, the end token and
    // one flag word.
    EXPECT_LE(c.stream.size(), row.data.size() + (row.data.size() + 15) / 16 * 2 + 4) << row.what;
  }
}

// The compressor reading and writing through its stream interfaces, the
// input in memory.
struct Streamed {
  bool ok;
  std::string error;
  CompressResult result;
  Bytes stream;
};

Streamed streamed(const Bytes& data, const CompressOptions& options) {
  struct Input : CompressInput {
    const Bytes& d;
    explicit Input(const Bytes& data) : d(data) {}
    uint64_t size() const override { return d.size(); }
    bool read(uint64_t offset, uint8_t* into, size_t n, std::string&) override {
      if (n) std::memcpy(into, d.data() + offset, n);
      return true;
    }
  } in(data);
  struct Output : CompressOutput {
    Bytes bytes;
    StreamCheck check;
    void input(const uint8_t* b, size_t n) override { check.input(b, n); }
    bool stream_size_known = false;
    uint64_t announced = 0;
    bool begin(uint64_t size, std::string&) override {
      stream_size_known = true, announced = size;
      return true;
    }
    bool stream(const uint8_t* b, size_t n, std::string&) override {
      EXPECT_TRUE(stream_size_known) << "a stream byte before its size";
      check.stream(b, n);
      bytes.insert(bytes.end(), b, b + n);
      return true;
    }
  } out;
  Streamed s;
  s.ok = lzss_compress(in, out, s.result, s.error, options);
  s.stream = std::move(out.bytes);
  EXPECT_EQ(out.announced, s.stream.size()) << "the size announced is the size written";
  EXPECT_EQ(out.check.verdict(), "") << "the stream expands to its input";
  if (s.ok) {
    EXPECT_EQ(out.check.lead(), s.result.lead) << "the check finds the lead the compressor found";
  }
  return s;
}

// Inputs that the tests below pin: each kind made the same way on every
// machine (mt19937 is defined by the standard).
Bytes golden_input(int kind) {
  std::mt19937 rng(1000 + kind);
  Bytes d;
  auto put = [&](const std::string& s) { d.insert(d.end(), s.begin(), s.end()); };
  switch (kind) {
    case 0: {  // text: words, lines, a few numbers
      const char* words[] = {"the ", "disk ", "install ", "of ", "drive ", "setup ", "MIRALUNE ", "sound ", "card ",
                             "a ", "to ", "is ", "files ", "copy "};
      while (d.size() < 700000) {
        put(words[rng() % 14]);
        if (rng() % 11 == 0) put(std::to_string(rng() % 100000) + "\r\n");
      }
      break;
    }
    case 1: {  // a program: random code, runs of zeros, pieces repeated near and far
      while (d.size() < 1200000) {
        switch (rng() % 4) {
          case 0:
            for (int n = rng() % 200; n > 0; --n) d.push_back(static_cast<uint8_t>(rng()));
            break;
          case 1:
            d.insert(d.end(), rng() % 300, 0);
            break;
          default: {
            if (d.size() < 2000) break;
            size_t back = 2 + rng() % 1500, n = 3 + rng() % 120;
            for (size_t k = 0; k < n; ++k) d.push_back(d[d.size() - back]);
          }
        }
      }
      break;
    }
    case 2: {  // runs: short ones, one of 1.1 MB, short ones
      // The byte drawn before the length, in statements of their own: every
      // compiler then makes the same input.
      auto runs = [&](size_t until) {
        while (d.size() < until) {
          const auto byte = static_cast<uint8_t>(rng() % 3);
          d.insert(d.end(), 1 + rng() % 90, byte);
        }
      };
      runs(200000);
      d.insert(d.end(), 1100000, 0x55);
      runs(1500000);
      break;
    }
    default: {  // a short period with a rare change
      for (size_t i = 0; d.size() < 600000; ++i) d.push_back(static_cast<uint8_t>(i % 7 + (rng() % 500 == 0)));
    }
  }
  return d;
}

uint64_t fnv1a(const Bytes& s) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : s) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The streams of these inputs as the whole-input parse wrote them, before
// the compressor streamed: the stream must stay byte for byte the same, in
// stretches or not, with its tokens kept between the passes or found again.
TEST(kit_compress, StreamsStayAsTheyWere) {
  struct Row {
    int kind;
    size_t size;
    uint64_t digest, lead;
  } rows[] = {{0, 226340, 0xd16f1090e0cd9c2a, 473664},
              {1, 430013, 0x6ce05d20f7ed0378, 770129},
              {2, 50026, 0x23f246bde3c84ae4, 1450020},
              {3, 21264, 0x7a5a2524c2a9f0f9, 578738}};
  for (const Row& row : rows) {
    const Bytes in = golden_input(row.kind);
    const Compressed whole = lzss_compress(in.data(), in.size());
    EXPECT_EQ(whole.stream.size(), row.size) << row.kind;
    EXPECT_EQ(fnv1a(whole.stream), row.digest) << row.kind;
    EXPECT_EQ(whole.lead, row.lead) << row.kind;
    struct Option {
      const char* what;
      CompressOptions options;
    } options[] = {{"stretches of 256 KiB", {.stretch = 256 * 1024}},
                   {"stretches of 100 KB, tokens found again", {.stretch = 100000, .tokens = 0}}};
    for (const Option& o : options) {
      const Streamed s = streamed(in, o.options);
      ASSERT_TRUE(s.ok) << row.kind << ", " << o.what << ": " << s.error;
      EXPECT_EQ(fnv1a(s.stream), row.digest) << row.kind << ", " << o.what;
      EXPECT_EQ(s.result.lead, row.lead) << row.kind << ", " << o.what;
      EXPECT_EQ(s.result.stream_size, row.size) << row.kind << ", " << o.what;
    }
  }
}

// However the input is cut into stretches and however much of the stream
// the first pass may keep, the stream is the one the whole input gives.
TEST(kit_compress, StretchesGiveTheWholeInputsStream) {
  std::mt19937 rng(17);
  TempDir spill;
  uint64_t found_again = 0, kept = 0;
  for (int round = 0; round < 30; ++round) {
    const size_t n = rng() % (round % 6 == 0 ? 60000 : 4000);
    const int alphabet = 1 + static_cast<int>(rng() % 6);
    Bytes d(n);
    for (size_t i = 0; i < n; ++i) {
      switch (round % 5) {
        case 0: d[i] = static_cast<uint8_t>('a' + rng() % alphabet); break;
        case 1: d[i] = rng() % 7 == 0 ? static_cast<uint8_t>(rng()) : 0; break;
        case 2: d[i] = i >= 3 && rng() % 3 ? d[i - 1 - rng() % 3] : static_cast<uint8_t>('a' + rng() % alphabet); break;
        case 3: d[i] = i > 1026 && rng() % 40 ? d[i - 1024 - rng() % 3] : static_cast<uint8_t>(rng()); break;
        default: d[i] = static_cast<uint8_t>(i % (1 + round % 37) + (rng() % 50 == 0));
      }
    }
    const Compressed whole = lzss_compress(d.data(), d.size());
    const std::vector<uint64_t> stretches =
        n <= 4000 ? std::vector<uint64_t>{5, 66, 67, 500} : std::vector<uint64_t>{997, 20000};
    for (uint64_t stretch : stretches) {
      // Tokens in memory; in 300 bytes, the rest found again; in 300 bytes
      // and a file.
      for (int way = 0; way < 3; ++way) {
        const CompressOptions options{
            .stretch = stretch, .tokens = way == 0 ? size_t{1} << 30 : 300, .spill = way == 2 ? spill.str() : ""};
        const Streamed s = streamed(d, options);
        ASSERT_TRUE(s.ok) << s.error;
        ASSERT_EQ(first_difference(s.stream, whole.stream), "")
            << "round " << round << ", stretch " << stretch << ", way " << way;
        EXPECT_EQ(s.result.lead, whole.lead);
        if (way == 2) {
          EXPECT_EQ(s.result.found_again, 0u) << "what memory does not hold, the file does";
        }
        found_again += s.result.found_again, kept += n - s.result.found_again;
      }
    }
  }
  // Both ways of the forward pass were taken; the file left nothing behind.
  EXPECT_GT(found_again, 0u);
  EXPECT_GT(kept, 0u);
  EXPECT_TRUE(std::filesystem::is_empty(spill.path()));
}

// The longest match at each position by trying every distance, and the
// distance the stream writes it with by the rule as stated: the nearest;
// where the text at i - 1 hashes as the text at i, as a binary tree of the
// window searched from i - 1 met it; widened when under 16.
struct Plain {
  std::vector<size_t> longest, distance;
};

size_t plain_common(const Bytes& d, size_t a, size_t b, size_t limit) {
  size_t n = 0;
  while (n < limit && d[a + n] == d[b + n]) ++n;
  return n;
}

Plain plain_matches(const Bytes& d) {
  const size_t n = d.size();
  auto hash3 = [&](size_t p) {
    uint32_t v = d[p] | d[p + 1] << 8 | d[p + 2] << 16;
    return (v * 2654435761u) >> 20;
  };
  Plain out{std::vector<size_t>(n), std::vector<size_t>(n)};
  for (size_t i = 0; i < n; ++i) {
    const size_t limit = std::min<size_t>(66, n - i), window = std::min<size_t>(i, 1024);
    size_t m = 0;
    for (size_t back = 2; back <= window; ++back) m = std::max(m, plain_common(d, i, i - back, limit));
    if (limit < 3 || m < 3) continue;
    size_t best = 0;
    if (i >= 1 && hash3(i - 1) == hash3(i)) {
      const size_t r = i - 1, limit_r = std::min<size_t>(66, n - r);
      // The text the root replaced: the nearest with the same text as r.
      size_t replaced = 0;
      for (size_t back = 1; back <= std::min<size_t>(r, 1023) && !replaced; ++back)
        if (plain_common(d, r, r - back, limit_r) == limit_r) replaced = r - back;
      const size_t shared = plain_common(d, r, i, limit);
      const int side_of_i = shared < limit ? (d[r + shared] < d[i + shared] ? 1 : -1) : 0;
      int best_group = 4;
      for (size_t back = 2; back <= window; ++back) {
        const size_t x = i - back;
        if (plain_common(d, i, x, limit) != m) continue;
        int group;
        if (replaced && x == replaced) {
          group = 0;
        } else {
          const size_t same = plain_common(d, x, r, limit_r);
          if (same == limit_r) continue;  // replaced by a nearer copy
          const int side = d[x + same] < d[r + same] ? -1 : 1;
          group = side_of_i == 0 ? (side < 0 ? 1 : 2) : side == side_of_i ? 3 : 1;
        }
        if (group < best_group) best_group = group, best = back;
      }
    } else {
      for (size_t back = 2; back <= window && !best; ++back)
        if (plain_common(d, i, i - back, limit) == m) best = back;
    }
    if (best < 16) {
      const size_t wide = best * ((16 + best - 1) / best);
      if (wide <= window && plain_common(d, i, i - wide, m) == m) best = wide;
    }
    out.longest[i] = m, out.distance[i] = best;
  }
  return out;
}

TEST(kit_compress, MatchFinderAgainstEveryDistance) {
  std::mt19937 rng(23);
  struct Row {
    const char* what;
    Bytes data;
  };
  std::vector<Row> rows;
  auto make = [&](const char* what, size_t n, auto byte) {
    Bytes d(n);
    for (size_t i = 0; i < n; ++i) d[i] = byte(d, i);
    rows.push_back({what, d});
  };
  make("two letters", 6000, [&](const Bytes&, size_t) { return static_cast<uint8_t>('a' + rng() % 2); });
  make("runs", 8000, [&](const Bytes& d, size_t i) {
    return i && rng() % 40 ? d[i - 1] : static_cast<uint8_t>(rng() % 3);
  });
  make("zeros and noise", 8000, [&](const Bytes&, size_t) { return rng() % 7 ? uint8_t{0} : static_cast<uint8_t>(rng()); });
  make("far copies", 9000, [&](const Bytes& d, size_t i) {
    return i > 1024 && rng() % 30 ? d[i - 1024 - rng() % 2] : static_cast<uint8_t>(rng());
  });
  make("near copies", 7000, [&](const Bytes& d, size_t i) {
    return i >= 3 && rng() % 3 ? d[i - 1 - rng() % 3] : static_cast<uint8_t>('a' + rng() % 4);
  });
  rows.push_back({"this program", real_file("/proc/self/exe", 12000)});
  for (const Row& row : rows) {
    const Plain plain = plain_matches(row.data);
    // The window as the compressor lays it out: zeros before position 0.
    Bytes padded(kMatchBefore, 0);
    padded.insert(padded.end(), row.data.begin(), row.data.end());
    const MatchWindow in{padded.data(), -static_cast<int64_t>(kMatchBefore), row.data.size()};
    for (MatchKernel kernel : {MatchKernel::portable, MatchKernel::avx2, MatchKernel::avx512}) {
      if (!have_kernel(kernel)) continue;
      const std::string name = row.what + std::string(", kernel ") + std::to_string(static_cast<int>(kernel));
      // From the start, and from a position well inside.
      for (uint64_t from : {uint64_t{0}, uint64_t{1500}}) {
        std::vector<uint8_t> longest(row.data.size() - from);
        find_matches(in, from, row.data.size(), longest.data(), kernel);
        MatchDistances distances(kernel);
        for (uint64_t i = from; i < row.data.size(); ++i) {
          ASSERT_EQ(longest[i - from], plain.longest[i]) << name << " at " << i;
          if (!longest[i - from]) continue;
          ASSERT_EQ(distances.distance(in, i, longest[i - from]), plain.distance[i]) << name << " at " << i;
        }
      }
    }
  }
}

// The check passes what the compressor writes and fails a stream that is
// wrong in any byte, short, long, or of another input.
TEST(kit_compress, StreamCheckFindsEveryFault) {
  std::mt19937 rng(29);
  Bytes in;
  const char* words[] = {"install ", "the ", "disk ", "\r\n"};
  while (in.size() < 20000) {
    const char* w = words[rng() % 4];
    in.insert(in.end(), w, w + std::strlen(w));
  }
  const Bytes good = lzss_compress(in.data(), in.size()).stream;
  auto verdict = [&](const Bytes& stream, const Bytes& input) {
    StreamCheck check;
    check.input(input.data(), input.size());
    // In uneven pieces, as a writer would pass them on.
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min<size_t>(stream.size() - at, 1 + rng() % 7);
      check.stream(stream.data() + at, n);
      at += n;
    }
    return check.verdict();
  };
  EXPECT_EQ(verdict(good, in), "");
  Bytes other = in;
  other[12345] ^= 1;
  // 00 00 | 02 00 | 00 00: a flag word of matches, a match at distance 3
  // before anything was written, the end token. 00 80 | 61 | 00 04 | 00 00:
  // a literal 'a', then 4 bytes at distance 1, the end token.
  struct Row {
    const char* what;
    Bytes stream, input;
    const char* why;
  } rows[] = {
      {"another input", good, other, "differs"},
      {"input longer than the stream gives", good, Bytes(in.begin(), in.end() - 1), "past its input"},
      {"cut before its end token", Bytes(good.begin(), good.end() - 2), in, "no end token"},
      {"a byte after the end token", [&] { Bytes b = good; b.push_back(0); return b; }(), in, "after the end"},
      {"input the stream does not reach", good, [&] { Bytes b = in; b.push_back('x'); return b; }(), "gives"},
      {"a match before the start", {0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, Bytes(3, 'a'), "before the start"},
      {"distance 1", {0x00, 0x80, 'a', 0x00, 0x04, 0x00, 0x00}, Bytes(5, 'a'), "distance 1"},
  };
  for (const Row& row : rows) {
    const std::string v = verdict(row.stream, row.input);
    EXPECT_NE(v.find(row.why), std::string::npos) << row.what << ": " << v;
  }
  // A stream with a byte changed passes only when the installer's expander
  // makes the input of it all the same (another distance to the same text,
  // say); most do not.
  size_t tried = 0, passed = 0;
  for (size_t at = 0; at < good.size(); at += 1 + rng() % 31, ++tried) {
    Bytes bad = good;
    bad[at] ^= static_cast<uint8_t>(1 + rng() % 255);
    if (verdict(bad, in) != "") continue;
    ++passed;
    Bytes out(in.size() + 100);
    const ExpandResult r = lzss_expand(bad.data(), bad.size(), out.data(), out.size());
    out.resize(r.written);
    EXPECT_TRUE(r.status == ExpandStatus::ok && r.consumed == bad.size() && out == in) << "byte " << at;
  }
  EXPECT_LT(passed * 10, tried);
}

}  // namespace
