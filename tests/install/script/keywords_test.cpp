// Statement recognition through the keyword tree: every row's handler, code
// and arguments, and what is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_text.h"
#include "install/ops/statements.h"
#include "install/script/codes.h"
#include "install/script/statement_loop.h"
#include "install/script/statements.h"
#include "install/script/tokenizer.h"
#include "install/startup.h"
#include "install/ui/statements.h"

namespace {

// One row pairs a statement with the table entry it must resolve to and with the argument slots it
// must leave in the context. The two lists also set how much is compared: an empty list checks
// nothing, so a row that expects no arguments says nothing about what the slots hold.
struct StatementCase {
  const char* script;  // one statement; "NEXT" follows it
  // Compared by address and not called, so no statement of the table is carried out here.
  StatementHandler handler;
  uint16_t code;
  uint16_t arg_spec;
  // Numeric arguments appear here too, since their slots keep the text as written: PROMPT DEVICE d
  // 5 expects "5" as text and 5 as a number.
  std::vector<std::string> args;
  // Sixteen bits wide, so a larger number wraps: 70000 - 65536 = 4464 in the IF DEST FREE row.
  // Text that is no number counts as 0, as the x of IF SELECT 2 x does.
  std::vector<int16_t> numbers;  // of the numeric arguments, by slot; others 0
};


// Lower and mixed case in some rows pin down that keywords match without regard to case. Many rows
// share a handler, and there the code is what tells the forms apart, as with the PROMPT rows.
const StatementCase kStatements[] = {
    {"MAIN \"Demo Setup\"", handle_main, CODE_NONE, kArgsText, {"Demo Setup"}, {}},
    {"main\r\n\"Title\"", handle_main, CODE_NONE, kArgsText, {"Title"}, {}},
    {"PROMPT DISK \"Disk 1\"", handle_prompt, CODE_PROMPT_DISK, kArgsText, {"Disk 1"}, {}},
    {"Prompt Destination C:\\GAME", handle_prompt, CODE_PROMPT_DESTINATION, kArgsText, {"C:\\GAME"}, {}},
    {"PROMPT SOURCE", handle_prompt, CODE_PROMPT_SOURCE, kArgsNone, {}, {}},
    {"PROMPT DEVICE d 5", handle_prompt, CODE_PROMPT_DEVICE, kArgsTextNumber, {"d", "5"}, {0, 5}},
    {"PROMPT MESSAGE a b", handle_prompt, CODE_PROMPT_MESSAGE, kArgsTwoTexts, {"a", "b"}, {}},
    {"PROMPT ERROR a b", handle_prompt, CODE_PROMPT_ERROR, kArgsTwoTexts, {"a", "b"}, {}},
    {"PROMPT QUESTION a b", handle_prompt, CODE_PROMPT_QUESTION, kArgsTwoTexts, {"a", "b"}, {}},
    {"PROMPT LIST 3 HEADS ENTRIES -1", handle_prompt, CODE_PROMPT_LIST, kArgsList, {"3", "HEADS", "ENTRIES", "-1"}, {3, 0, 0, -1}},
    {"MD SOURCE x", handle_md, CODE_MD_SOURCE, kArgsText, {"x"}, {}},
    {"MD DEST x", handle_md, CODE_MD_DEST, kArgsText, {"x"}, {}},
    {"MD INSTALL", handle_md, CODE_MD_INSTALL, kArgsNone, {}, {}},
    {"CD SOURCE x", handle_cd, CODE_CD_SOURCE, kArgsText, {"x"}, {}},
    {"CD DEST x", handle_cd, CODE_CD_DEST, kArgsText, {"x"}, {}},
    {"CD INSTALL", handle_cd, CODE_CD_INSTALL, kArgsNone, {}, {}},
    {"COPY *.*", handle_copy, CODE_NONE, kArgsText, {"*.*"}, {}},
    {"GOTO L", handle_jump, CODE_GOTO, kArgsText, {"L"}, {}},
    {"CALL L", handle_jump, CODE_CALL, kArgsText, {"L"}, {}},
    {"RETURN", handle_return, CODE_RETURN, kArgsNone, {}, {}},
    {"IF ERROR", handle_if, CODE_IF_ERROR, kArgsNone, {}, {}},
    {"IF OK", handle_if, CODE_IF_OK, kArgsNone, {}, {}},
    {"if cancel", handle_if, CODE_IF_CANCEL, kArgsNone, {}, {}},
    {"IF BACKUP", handle_if, CODE_IF_BACKUP, kArgsNone, {}, {}},
    {"IF SOURCE EXISTS f", handle_if, CODE_IF_SOURCE_EXISTS, kArgsText, {"f"}, {}},
    {"IF SOURCE ABSENT f", handle_if, CODE_IF_SOURCE_ABSENT, kArgsText, {"f"}, {}},
    {"IF SOURCE DRIVE 65", handle_if, CODE_IF_SOURCE_DRIVE, kArgsNumber, {"65"}, {65}},
    {"IF DEST EXISTS f", handle_if, CODE_IF_DEST_EXISTS, kArgsText, {"f"}, {}},
    {"IF DEST ABSENT f", handle_if, CODE_IF_DEST_ABSENT, kArgsText, {"f"}, {}},
    {"IF DEST DRIVE 3", handle_if, CODE_IF_DEST_DRIVE, kArgsNumber, {"3"}, {3}},
    {"IF DEST FREE 70000", handle_if, CODE_IF_DEST_FREE, kArgsNumber, {"70000"}, {4464}},
    {"IF SELECT 2 x", handle_if, CODE_IF_SELECT, kArgsTwoNumbers, {"2", "x"}, {2, 0}},
    {"END", handle_end, CODE_NONE, kArgsNone, {}, {}},
    {"OPEN COPYINFO", handle_copyinfo, CODE_OPEN_COPYINFO, kArgsNone, {}, {}},
    {"CLOSE COPYINFO", handle_copyinfo, CODE_CLOSE_COPYINFO, kArgsNone, {}, {}},
    {"BEEP", handle_beep, CODE_NONE, kArgsNone, {}, {}},
    {"COPYRIGHT a b c d", handle_copyright, CODE_NONE, kArgsFourTexts, {"a", "b", "c", "d"}, {}},
    {"DECODE x", handle_decode, CODE_NONE, kArgsText, {"x"}, {}},
    {"RENAME a b", handle_rename, CODE_NONE, kArgsTwoTexts, {"a", "b"}, {}},
    {"SPAWN x", handle_spawn, CODE_NONE, kArgsText, {"x"}, {}},
    {"OPENTEXT x", handle_opentext, CODE_NONE, kArgsText, {"x"}, {}},
    {"CLOSETEXT", handle_closetext, CODE_NONE, kArgsNone, {}, {}},
    {"WRITETEXT x", handle_writetext, CODE_NONE, kArgsText, {"x"}, {}},
    {"BRAND a b c", handle_brand, CODE_NONE, kArgsThreeTexts, {"a", "b", "c"}, {}},
    // A quoted label in argument position is skipped; the next token is taken.
    {"WRITETEXT \"skip:\" kept", handle_writetext, CODE_NONE, kArgsText, {"kept"}, {}},
    // A keyword is an argument like any other token.
    {"WRITETEXT END", handle_writetext, CODE_NONE, kArgsText, {"END"}, {}},
};

TEST(EngineStatements, EveryRowOfTheKeywordTree) {
  for (const auto& row : kStatements) {
    // The space keeps NEXT a token of its own; without it CLOSETEXT would become the unknown word
    // CLOSETEXTNEXT.
    ScriptText s(std::string(row.script) + " NEXT");
    // recognise_statement starts from the keyword already held in the context's token, so one read
    // must come first; it then reads any sub-keyword and the arguments itself.
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    const KeywordEntry* entry = recognise_statement(&s.context, keyword_table());
    // Has to end the test on failure, because the entry is dereferenced below.
    ASSERT_NE(entry, nullptr) << row.script;
    EXPECT_EQ(entry->handler, row.handler) << row.script;
    EXPECT_EQ(entry->code, row.code) << row.script;
    EXPECT_EQ(entry->arg_spec, row.arg_spec) << row.script;
    for (size_t i = 0; i < row.args.size(); ++i) EXPECT_STREQ(s.context.args[i], row.args[i].c_str()) << row.script;
    // Numbers share the index of the texts, so a text slot ahead of a number is listed as 0:
    // PROMPT LIST 3 HEADS ENTRIES -1 gives {3, 0, 0, -1}.
    for (size_t i = 0; i < row.numbers.size(); ++i) EXPECT_EQ(s.context.numbers[i], row.numbers[i]) << row.script;
    // The statement took exactly its own tokens.
    ASSERT_EQ(next_token(&s.context), 1) << row.script;
    // One argument too few would leave that argument here, and one too many would have swallowed
    // NEXT.
    EXPECT_STREQ(s.context.token, "NEXT") << row.script;
  }
}

// Dropping takes only the words used for the lookup, with no skip to the next known keyword. After
// FOO the word BAR is tried as a statement, and after MAINX so is its would-be title.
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
    // Null covers a miss at either level, an unknown first word or a known one with an unknown
    // sub-keyword.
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
  // Running out of text does not make the statement unknown: the entry is still returned, and the
  // second slot repeats "a" because the failed read left the token as it was.
  const KeywordEntry* rename = recognise_statement(&s.context, keyword_table());
  ASSERT_NE(rename, nullptr);
  EXPECT_STREQ(s.context.args[0], "a");
  EXPECT_STREQ(s.context.args[1], "a");

  ScriptText prompt("PROMPT");
  ASSERT_EQ(next_token(&prompt.context), 1);
  // The token still holds PROMPT, which is then looked up among PROMPT's own sub-keywords and
  // matches none.
  EXPECT_EQ(recognise_statement(&prompt.context, keyword_table()), nullptr);
}

TEST(EngineStatements, LoopStopsAtEndOnly) {
  // A recording table: each statement's code in order, END stops.
  static std::vector<uint16_t> seen;
  // The vector is static and outlives one run of the test, so a repeat in the same process would
  // otherwise add to the old codes.
  seen.clear();
  // Converts to a plain function pointer only because it captures nothing, which is why the vector
  // it fills has to be static.
  static constexpr StatementHandler record = [](ScriptContext*, uint16_t code) -> uint16_t {
    seen.push_back(code);
    // A nonzero result keeps the loop going; code 99 returns 0 and stops it.
    return code != 99;
  };
  // The tables carry no length, so an empty entry closes each of them. B is reachable only through
  // S, which has no handler of its own.
  static constexpr KeywordEntry sub[] = {{"B", nullptr, 0, record, 2}, {}};
  static constexpr KeywordEntry table[] = {
      {"A", nullptr, 1, record, 1}, {"S", sub, 0, nullptr, 0}, {"STOP", nullptr, 0, record, 99}, {}};
  // Traced: A gives 1, junk is dropped, S B gives 2, S nope is dropped as a pair, A gives 1 and
  // STOP gives 99. The A after STOP must add nothing.
  ScriptText s("A x junk S B S nope A y STOP A z");
  run_script(&s.context, table);
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 1, 99}));
  // STOP begins at offset 24; a position left behind the keyword would compare " A z" instead.
  EXPECT_EQ(s.text.compare(static_cast<size_t>(s.at()), 4, "STOP"), 0);  // stays on the stopping keyword
}

}  // namespace
