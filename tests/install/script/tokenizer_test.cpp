// The tokenizer, upper_trim and numeric arguments, one table each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_text.h"
#include "install/script/load_script.h"
#include "install/script/tokenizer.h"

namespace {

using namespace std::string_literals;

// Calls next_token until it returns anything but 1, copying each token into a string because the
// next call changes context.token. The copy ends at the first NUL, so a token with a NUL inside
// gives only its front part. The context is left at its end, which TokensOfATable needs for its
// further call.
std::vector<std::string> all_tokens(ScriptContext& c) {
  std::vector<std::string> out;
  // Bounded, so that a tokenizer that never ends fails instead of hanging.
  for (int i = 0; i < 1000 && next_token(&c) == 1; ++i) out.push_back(c.token);
  return out;
}

struct TokenCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

// Ninety characters go in and 79 come out. The other 11 are dropped rather than returned as a
// token of their own, since the row expects y next.
const std::string k90(90, 'x');
const std::string k79(79, 'x');

// Rows with a NUL in them carry the s suffix, which takes the length from the literal; a
// conversion from const char* would stop at the NUL and test a shorter script.
const TokenCase kTokenCases[] = {
    {"white space of six kinds", "MAIN \t\v\f\r\nfoo  bar", {"MAIN", "foo", "bar"}},
    {"quoted keeps blanks and line ends", "\"a b\r\nc\" x", {"a b\r\nc", "x"}},
    {"quote glued to letters gives two", "\"abc\"def", {"abc", "def"}},
    {"quote inside a plain token", "ab\"cd ef", {"ab\"cd", "ef"}},
    {"two quotes are an empty token", "\"\" x", {"", "x"}},
    {"unclosed quote takes the rest", "x \"abc def", {"x", "abc def"}},
    {"labels are skipped", "START: a \"lab el:\" b c: \"d: \" e", {"a", "b", "e"}},
    {"a colon inside is no label", "a:b :", {"a:b"}},
    {"block comment", "a /* x */ b", {"a", "b"}},
    {"block comments nest", "a /* x /* y */ z */ b", {"a", "b"}},
    {"slash star slash is whole", "a /*/ b", {"a", "b"}},
    {"comment glued behind a word is no comment", "x/* y */", {"x/*", "y", "*/"}},
    {"reading goes on right after the comment", "a /*x*/b c", {"a", "b", "c"}},
    {"a quoted comment starts at its quote", "a \"/* q\" */ b", {"a", "b"}},
    {"a quoted line comment", "a \"// q\"\r\nb", {"a", "b"}},
    {"line comment ends only at CR LF", "a // x\ny\r\nb", {"a", "b"}},
    {"line comment without CR LF ends the script", "a // x\nb", {"a"}},
    {"unclosed block comment ends the script", "a /* b /* c */ d", {"a"}},
    {"NUL inside a block comment ends the script", "a /* \0 */ b"s, {"a"}},
    {"NUL cuts the token's text", "ab\0cd ef"s, {"ab", "ef"}},
    {"a long token keeps 79 characters", k90 + " y", {k79, "y"}},
    {"a long label is still a label", std::string(85, 'L') + ": z", {"z"}},
    {"white space only", " \t\r\n\v\f", {}},
    {"bytes 128 to 255 are ordinary", "\xB0\xFF a", {"\xB0\xFF", "a"}},
};

TEST(EngineTokenizer, TokensOfATable) {
  for (const auto& row : kTokenCases) {
    ScriptText s(row.text);
    EXPECT_EQ(all_tokens(s.context), row.tokens) << row.name;
    // Once at the end, it stays there and the last token is kept.
    const std::string last = s.context.token;
    EXPECT_EQ(next_token(&s.context), 0) << row.name;
    EXPECT_EQ(s.context.token, last) << row.name;
  }
}

// What an observer is told, in one line: t for a token, l for a label, c for
// a comment (! when it is not closed), each at its offset with its length,
// and e for the end.
class Trace : public TokenObserver {
 public:
  // start must be the first character of the very buffer the context reads, because offsets are
  // differences of pointers into it.
  explicit Trace(const char* start) : start_(start) {}
  void comment(const char* at, int32_t length, bool, bool closed) override {
    out += "c" + place(at, length) + (closed ? " " : "! ");
  }
  void label(const char* at, int32_t length) override { out += "l" + place(at, length) + " "; }
  // The e has no blank after it, so a finished trace ends in e.
  void read(const ScriptContext& context, int result) override {
    out += result == 1 ? "t" + place(context.current, context.advance) + " " : "e";
  }
  std::string out;

 private:
  std::string place(const char* at, int32_t length) const {
    return std::to_string(at - start_) + "+" + std::to_string(length);
  }
  const char* start_;
};

TEST(EngineTokenizer, AnObserverSeesWhatIsPassedAndChangesNothing) {
  const struct {
    const char* name;
    std::string text;
    // Lengths cover all that was passed over: the quoted line comment has 6 characters and its CR
    // LF makes 8, so b stands at 8.
    const char* trace;
  } cases[] = {
      {"a label, then a token", "START: a", "l0+6 t7+1 e"},
      {"a block comment", "a /* x */ b", "t0+1 c2+7 t10+1 e"},
      {"an unclosed comment ends the script", "a /* x", "t0+1 c2+4! e"},
      {"a line comment through its CR LF", "// x\r\nb", "c0+6 t6+1 e"},
      {"a line comment without CR LF", "// x\nb", "c0+6! e"},
      {"a quoted label", "\"d: \" e", "l0+5 t6+1 e"},
      {"a quoted comment starts at its quote", "\"// q\"\r\nb", "c0+8 t8+1 e"},
      {"an unclosed quote runs to the end", "x \"ab", "t0+1 t2+3 e"},
      {"white space at the end", "a  ", "t0+1 e"},
  };
  for (const auto& row : cases) {
    ScriptText s(row.text);
    Trace trace(s.text.data());
    while (next_token(&s.context, &trace) == 1) {
    }
    EXPECT_EQ(trace.out, row.trace) << row.name;
  }
  for (const auto& row : kTokenCases) {
    // Reading moves the context, so each row needs two separate texts, one read with an observer
    // and one without.
    ScriptText plain(row.text), watched(row.text);
    Trace trace(watched.text.data());
    std::vector<std::string> tokens;
    for (int i = 0; i < 1000 && next_token(&watched.context, &trace) == 1; ++i) tokens.push_back(watched.context.token);
    EXPECT_EQ(tokens, all_tokens(plain.context)) << row.name;
  }
}

TEST(EngineTokenizer, PositionIsTheTokenInTheScript) {
  ScriptText s("  \"ab c\"x  /* no */ yz");
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_EQ(s.at(), 2);  // the opening quote
  EXPECT_EQ(s.context.advance, 6);  // both quotes counted
  // remaining still counts the token just read: of 22 characters the two blanks are gone and 20
  // are left. The next token is found from 2 + 6 = 8, where x stands.
  EXPECT_EQ(s.context.remaining, static_cast<int32_t>(s.text.size()) - 2);
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_EQ(s.at(), 8);
  EXPECT_EQ(s.context.advance, 1);
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_STREQ(s.context.token, "yz");
  EXPECT_EQ(s.at(), 20);
}

TEST(EngineTokenizer, AnUnclosedCommentStopsWhereItStarts) {
  // The closing text is looked for from there.
  ScriptText s("a /* \"bye\"");
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_EQ(next_token(&s.context), 0);
  EXPECT_EQ(s.at(), 2);
}

TEST(EngineTokenizer, AQuoteOpenToTheEndOfALongestTextEnds) {
  // An advance of one past 65,535 bytes does not fit 16 bits; it must not
  // wrap round and read the text again.
  ScriptText s("\"" + std::string(kMaxScriptLength - 1, 'a'));
  // The opening quote and kMaxScriptLength - 1 letters make a text of exactly the greatest length.
  // The token is cut to 79 characters, yet the whole text counts as read, hence 0 from the next
  // call.
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_EQ(std::string(s.context.token), std::string(79, 'a'));
  EXPECT_EQ(next_token(&s.context), 0);
}

TEST(EngineTokenizer, UpperTrim) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"c:\\games\\demo  ", "C:\\GAMES\\DEMO"},
      {" \t\r\n\v\f", ""},
      {"", ""},
      {"  lead", "  LEAD"},
      {"mixed Case\v", "MIXED CASE"},
      {"abc\xE4z", "ABC\xE4Z"},  // only a to z change
      {"a b\tc", "A B\tC"},
  };
  for (const auto& row : cases) {
    std::string text = row.in;
    // The text is changed in its own buffer, so each row is copied first. A char pointer cannot
    // shorten the std::string itself, so the result is read through c_str(), up to the NUL.
    upper_trim(text.data());
    EXPECT_EQ(std::string(text.c_str()), row.out) << "'" << row.in << "'";
  }
}

// Only the low 16 bits are kept, read as signed: 70000 - 65536 = 4464, and 65535 becomes -1.
// Blanks and tabs before the number are skipped but a line feed is not, a sign must touch its
// digits, and reading stops at the first character that is no digit.
TEST(EngineTokenizer, NumericArguments) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"0", 0},          {"123", 123},       {"-1", -1},         {"+7", 7},
      {" \t42", 42},     {"\n5", 0},         {"12abc", 12},      {"x", 0},
      {"-", 0},          {"- 5", 0},         {"70000", 4464},    {"-70000", -4464},
      {"65535", -1},     {"32768", -32768},  {"2147483648", 0},  {"4294967297", 1},
  };
  for (const auto& row : cases) EXPECT_EQ(script_number(row.text), row.value) << "'" << row.text << "'";
}

}  // namespace
