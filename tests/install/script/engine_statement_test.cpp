// Statement recognition through the keyword tree: every row's handler, code
// and arguments, and what is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_text.h"
#include "install/ops/statements.h"
#include "install/script/engine.h"
#include "install/script/statements.h"
#include "install/startup.h"
#include "install/ui/statements.h"

namespace {

// Feeds script text to the tokenizer and checks what recognise_statement makes of it against the
// real keyword table. The caller reads the first word with next_token; recognise_statement then
// reads sub-keywords and arguments itself, fills args and numbers in the context and returns the
// matching entry, or null for a dropped statement. One more next_token shows how far it read. The
// handlers of the real table are only compared, not run; the last test runs the whole loop on a
// small table of its own.
struct StatementCase {
  const char* script;  // one statement; "NEXT" follows it
  StatementHandler handler;
  uint16_t code;
  // Two bits for each argument, the first in the lowest pair: 1 is text, 2 is a number. For PROMPT
  // LIST, 150 is binary 10 01 01 10, so number, text, text, number; for PROMPT DEVICE, 9 is 10 01,
  // so text, then number.
  uint16_t arg_spec;
  std::vector<std::string> args;
  std::vector<int16_t> numbers;  // of the numeric arguments, by slot; others 0
};

// Numeric arguments keep their text in args as well as their value in numbers. Values are cut to
// 16 bits, so 70000 is held as 70000 - 65536 = 4464, and a word that is no number, such as the x
// of IF SELECT 2 x, gives 0.
const StatementCase kStatements[] = {
    {"MAIN \"Demo Setup\"", handle_main, 0, 1, {"Demo Setup"}, {}},
    {"main\r\n\"Title\"", handle_main, 0, 1, {"Title"}, {}},
    {"PROMPT DISK \"Disk 1\"", handle_prompt, 2001, 1, {"Disk 1"}, {}},
    {"Prompt Destination C:\\GAME", handle_prompt, 2002, 1, {"C:\\GAME"}, {}},
    {"PROMPT SOURCE", handle_prompt, 2003, 0, {}, {}},
    {"PROMPT DEVICE d 5", handle_prompt, 2004, 9, {"d", "5"}, {0, 5}},
    {"PROMPT MESSAGE a b", handle_prompt, 2005, 5, {"a", "b"}, {}},
    {"PROMPT ERROR a b", handle_prompt, 2007, 5, {"a", "b"}, {}},
    {"PROMPT QUESTION a b", handle_prompt, 2009, 5, {"a", "b"}, {}},
    {"PROMPT LIST 3 HEADS ENTRIES -1", handle_prompt, 2010, 150, {"3", "HEADS", "ENTRIES", "-1"}, {3, 0, 0, -1}},
    {"MD SOURCE x", handle_md, 2013, 1, {"x"}, {}},
    {"MD DEST x", handle_md, 2012, 1, {"x"}, {}},
    {"MD INSTALL", handle_md, 2014, 0, {}, {}},
    {"CD SOURCE x", handle_cd, 2016, 1, {"x"}, {}},
    {"CD DEST x", handle_cd, 2015, 1, {"x"}, {}},
    {"CD INSTALL", handle_cd, 2017, 0, {}, {}},
    {"COPY *.*", handle_copy, 0, 1, {"*.*"}, {}},
    {"GOTO L", handle_jump, 2029, 1, {"L"}, {}},
    {"CALL L", handle_jump, 2030, 1, {"L"}, {}},
    {"RETURN", handle_return, 2031, 0, {}, {}},
    {"IF ERROR", handle_if, 2018, 0, {}, {}},
    {"IF OK", handle_if, 2019, 0, {}, {}},
    {"if cancel", handle_if, 2020, 0, {}, {}},
    {"IF BACKUP", handle_if, 2021, 0, {}, {}},
    {"IF SOURCE EXISTS f", handle_if, 2022, 1, {"f"}, {}},
    {"IF SOURCE ABSENT f", handle_if, 2023, 1, {"f"}, {}},
    {"IF SOURCE DRIVE 65", handle_if, 2026, 2, {"65"}, {65}},
    {"IF DEST EXISTS f", handle_if, 2024, 1, {"f"}, {}},
    {"IF DEST ABSENT f", handle_if, 2025, 1, {"f"}, {}},
    {"IF DEST DRIVE 3", handle_if, 2027, 2, {"3"}, {3}},
    {"IF DEST FREE 70000", handle_if, 2035, 2, {"70000"}, {4464}},
    {"IF SELECT 2 x", handle_if, 2028, 10, {"2", "x"}, {2, 0}},
    {"END", handle_end, 0, 0, {}, {}},
    {"OPEN COPYINFO", handle_copyinfo, 2032, 0, {}, {}},
    {"CLOSE COPYINFO", handle_copyinfo, 2033, 0, {}, {}},
    {"BEEP", handle_beep, 0, 0, {}, {}},
    {"COPYRIGHT a b c d", handle_copyright, 0, 85, {"a", "b", "c", "d"}, {}},
    {"DECODE x", handle_decode, 0, 1, {"x"}, {}},
    {"RENAME a b", handle_rename, 0, 5, {"a", "b"}, {}},
    {"SPAWN x", handle_spawn, 0, 1, {"x"}, {}},
    {"OPENTEXT x", handle_opentext, 0, 1, {"x"}, {}},
    {"CLOSETEXT", handle_closetext, 0, 0, {}, {}},
    {"WRITETEXT x", handle_writetext, 0, 1, {"x"}, {}},
    {"BRAND a b c", handle_brand, 0, 21, {"a", "b", "c"}, {}},
    // A quoted label in argument position is skipped; the next token is taken.
    {"WRITETEXT \"skip:\" kept", handle_writetext, 0, 1, {"kept"}, {}},
    // A keyword is an argument like any other token.
    {"WRITETEXT END", handle_writetext, 0, 1, {"END"}, {}},
};

TEST(EngineStatements, EveryRowOfTheKeywordTree) {
  for (const auto& row : kStatements) {
    // NEXT is a marker: a statement that read one token too many would swallow it, and one that
    // read too few would leave its own argument in front of it.
    ScriptText s(std::string(row.script) + " NEXT");
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    const KeywordEntry* entry = recognise_statement(&s.context, keyword_table());
    ASSERT_NE(entry, nullptr) << row.script;
    EXPECT_EQ(entry->handler, row.handler) << row.script;
    // The code is what tells apart the statements that share a handler, such as the IF forms.
    EXPECT_EQ(entry->code, row.code) << row.script;
    EXPECT_EQ(entry->arg_spec, row.arg_spec) << row.script;
    for (size_t i = 0; i < row.args.size(); ++i) EXPECT_STREQ(s.context.args[i], row.args[i].c_str()) << row.script;
    // Only the slots listed in the row are compared, so a row with an empty list checks no
    // numbers.
    for (size_t i = 0; i < row.numbers.size(); ++i) EXPECT_EQ(s.context.numbers[i], row.numbers[i]) << row.script;
    // The statement took exactly its own tokens.
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    EXPECT_STREQ(s.context.token, "NEXT") << row.script;
  }
}

// A null result drops just the words read while looking for a match, and reading resumes at the
// next token. Keywords must match as whole tokens: OK{ is not OK and MAINX is not MAIN, whose
// title is then left over as a token of its own.
TEST(EngineStatements, UnknownWordsAreDropped) {
  const struct {
    const char* script;
    const char* next;  // the token read after the dropped statement
  } cases[] = {
      {"FOO BAR", "BAR"},
      {"PROMPT FOO WRITETEXT", "WRITETEXT"},     // the sub-keyword goes with it
      {"IF SOURCE FOO END", "END"},
      {"IF OK{ BEEP", "BEEP"},                    // a brace glued to a keyword
      {"MAINX \"t\"", "t"},
      {"\"\" END", "END"},
  };
  for (const auto& row : cases) {
    ScriptText s(row.script);
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    EXPECT_EQ(recognise_statement(&s.context, keyword_table()), nullptr) << row.script;
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    EXPECT_STREQ(s.context.token, row.next) << row.script;
  }
}

TEST(EngineStatements, CutOffByTheEndOfTheScript) {
  // Missing arguments hold what the token last held; a sub-keyword missing
  // at the end looks the last token up again.
  ScriptText s("RENAME a");
  ASSERT_EQ(next_token(&s.context), 1);
  const KeywordEntry* rename = recognise_statement(&s.context, keyword_table());
  ASSERT_NE(rename, nullptr);
  EXPECT_STREQ(s.context.args[0], "a");
  EXPECT_STREQ(s.context.args[1], "a");

  ScriptText prompt("PROMPT");
  ASSERT_EQ(next_token(&prompt.context), 1);
  // With nothing left to read the token is still PROMPT, which is not among its own sub-keywords,
  // so the statement is dropped.
  EXPECT_EQ(recognise_statement(&prompt.context, keyword_table()), nullptr);
}

TEST(EngineStatements, LoopStopsAtEndOnly) {
  // A recording table: each statement's code in order, END stops.
  static std::vector<uint16_t> seen;
  // The list is static because a lambda without captures, as a plain handler pointer needs, can
  // reach it; it therefore outlives the test and has to be emptied for a repeated run.
  seen.clear();
  static constexpr StatementHandler record = [](ScriptContext*, uint16_t code) -> uint16_t {
    seen.push_back(code);
    // A handler's result steers the loop: nonzero goes on with the next statement, 0 stops it.
    // Only code 99, the STOP row, gives 0 here.
    return code != 99;
  };
  // An empty entry ends each table. A row with a sub-table, such as S below, has no handler
  // itself; the second word selects the row that does.
  static constexpr KeywordEntry sub[] = {{"B", nullptr, 0, record, 2}, {}};
  static constexpr KeywordEntry table[] = {
      {"A", nullptr, 1, record, 1}, {"S", sub, 0, nullptr, 0}, {"STOP", nullptr, 0, record, 99}, {}};
  // A takes x and records 1, junk is dropped, S B records 2, S nope is dropped as a pair, A y
  // records 1 and STOP records 99. The final A z must leave no trace.
  ScriptText s("A x junk S B S nope A y STOP A z");
  run_script(&s.context, table);
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 1, 99}));
  // The current pointer rests at the start of the token last read, not behind it, so at() is the
  // offset of the S in STOP.
  EXPECT_EQ(s.text.compare(static_cast<size_t>(s.at()), 4, "STOP"), 0);  // stays on the stopping keyword
}

}  // namespace
