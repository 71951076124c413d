#include "tools/kit/compress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "format/lzss.h"
#include "lzss_reference.h"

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

}  // namespace
