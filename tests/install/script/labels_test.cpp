// The label search that GOTO, CALL and PROMPT LIST share: the first place in
// the whole text where the name and a colon stand; and the same search over
// an index of the colons, for a reader that looks up many labels.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "install/script/jump.h"

namespace {

TEST(EngineLabels, TheFirstPlaceWhereTheNameAndAColonStand) {
  const struct {
    const char* name;
    std::string text;
    std::string label;
    int32_t found;  // find_label's answer
  } cases[] = {
      {"a label token", "GOTO X\r\nX: END", "X", 8},
      {"letter case aside", "GOTO x\r\nX: END", "x", 8},
      {"the first of two", "A: B A: C", "A", 0},
      {"the tail of a longer word first", "RESTART: START:", "START", 2},
      {"inside a comment", "/* L: */ L:", "L", 3},
      {"a colon in the name", "A:B: x A:B:", "A:B", 0},
      {"the name without its colon is none", "END1 x", "END1", -1},
      {"at the very end", "x NAME:", "NAME", 2},
      {"longer than the text", "AB", "ABCDE", -1},
      {"an empty name is a colon", "a b: c", "", 3},
      {"colons of other words on the way", "C:\\GAME D:\\X Y:", "Y", 13},
      {"a name cut to 79 as an argument is", std::string(79, 'N') + ": x", std::string(85, 'N'), 0},
  };
  for (const auto& row : cases) {
    const auto length = static_cast<int32_t>(row.text.size());
    EXPECT_EQ(find_label(row.text.data(), length, row.label.c_str()), row.found) << row.name;
    const LabelIndex index(row.text.data(), length);
    EXPECT_EQ(index.find(row.label.c_str()), row.found) << row.name;
    // Reading goes on just after the colon.
    const int32_t size = static_cast<int32_t>(std::min<size_t>(row.label.size(), 79)) + 1;
    EXPECT_EQ(jump_target(row.text.data(), length, row.label.c_str()), row.found < 0 ? -1 : row.found + size)
        << row.name;
    EXPECT_EQ(index.target(row.label.c_str()), row.found < 0 ? -1 : row.found + size) << row.name;
  }
}

// Against the plain search, position by position, on texts full of colons
// and near misses.
TEST(EngineLabels, AgreesWithThePlainSearch) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  auto plain = [&](const std::string& text, const std::string& label) -> int32_t {
    const std::string needle = label + ":";
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
      size_t k = 0;
      while (k < needle.size() && upper(text[i + k]) == upper(needle[k])) ++k;
      if (k == needle.size()) return static_cast<int32_t>(i);
    }
    return -1;
  };
  std::mt19937 rng(7);
  const std::string alphabet = "aAb: :";
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 40, ' '), label(rng() % 4, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    for (char& c : label) c = "aAb"[rng() % 3];
    EXPECT_EQ(find_label(text.data(), static_cast<int32_t>(text.size()), label.c_str()), plain(text, label))
        << "'" << text << "' '" << label << "'";
    EXPECT_EQ(LabelIndex(text.data(), static_cast<int32_t>(text.size())).find(label.c_str()), plain(text, label))
        << "'" << text << "' '" << label << "'";
  }
}

}  // namespace
