// Scripts run in-process through the engine's statement loop, with the
// installer's statements and a MARK statement that records where the script
// went.
#include <vector>

#include "install/script/codes.h"
#include "install/script/statement_loop.h"
#include "install/startup.h"
#include "ui_fixture.h"

namespace {

using screen::KEY_ENTER;
using screen::KEY_ESC;

// Runs small installer scripts inside the test process and checks which MARK statements they
// reach. A test queues its keys with when_waiting first; run() then empties marks, points a fresh
// context at the script text and gives it to run_script with the extended keyword table.
// handle_mark adds to marks as the script moves, so the returned list shows the route taken
// through IF, CALL and GOTO. marks is shared by the whole program, and only the clearing in run()
// keeps two routes apart.
std::vector<std::string> marks;

// MARK text
uint16_t handle_mark(ScriptContext* context, uint16_t) {
  marks.push_back(context->args[0]);
  // The text is stored before the count is tested, so the 50th mark is kept and is the one that
  // returns 0.
  return marks.size() < 50 ? 1 : 0;  // a script that loops stops here
}

// The installer's own keyword table, with MARK added at its end.
const KeywordEntry* statements_with_mark() {
  // Built on the first call and kept until the program ends, so the pointer from data() stays
  // valid for each later run.
  static const std::vector<KeywordEntry> table = [] {
    std::vector<KeywordEntry> rows;
    // The row with the null name ends the table and is not copied; MARK behind it would never be
    // found. An empty row is added again after MARK.
    for (const KeywordEntry* row = keyword_table(); row->name != nullptr; ++row) rows.push_back(*row);
    rows.push_back({"MARK", nullptr, arg_spec({ARG_TEXT}), handle_mark, CODE_NONE});
    rows.push_back({});
    return rows;
  }();
  return table.data();
}

class UiScript : public UiTest {
 protected:
  std::vector<std::string> run(const std::string& script) {
    marks.clear();
    ScriptContext context{};
    context.text_start = script.data();
    context.text_length = static_cast<int32_t>(script.size());
    context.current = script.data();
    context.remaining = context.text_length;
    run_script(&context, statements_with_mark());
    return marks;
  }
};

using Marks = std::vector<std::string>;

TEST_F(UiScript, PromptListInsideACalledRoutineReturnsAfterTheCall) {
  // The list opens on entry 1, Down moves to 2 and Enter takes it. Slot 4 then holds 2, which IF
  // SELECT 4 2 finds after the return.
  when_waiting({screen::KEY_DOWN, KEY_ENTER});
  const Marks got = run(
      "MAIN \"Setup\"\r\n"
      "CALL PICK\r\n"
      "MARK \"back\"\r\n"
      "IF SELECT 4 2 { MARK \"third\" }\r\n"
      "END\r\n"
      "PICK:\r\n"
      "  PROMPT LIST 4 HEADS ITEMS 1\r\n"
      "  MARK \"picked\"\r\n"
      "  RETURN\r\n"
      "HEADS: \"Pick one.\" RETURN\r\n"
      "ITEMS: \"a\" \"b\" \"c\" RETURN\r\n");
  EXPECT_EQ(got, (Marks{"picked", "back", "third"}));
  EXPECT_TRUE(all_steps_taken());
}

TEST_F(UiScript, AnswersSteerTheScriptAndCopyrightKeepsThem) {
  struct Row {
    const char* name;
    Keys keys;
    Marks marks;
  };
  const Row rows[] = {
      {"Yes", {KEY_ENTER}, {"yes", "still yes"}},
      {"No", {screen::alt_key('n')}, {"no", "still no"}},
      {"Esc", {KEY_ESC}, {"no", "still no"}},
  };
  for (const Row& r : rows) {
    when_waiting(r.keys);
    // The box is closed with Enter in each row, so after No or Esc an answer taken from it would
    // show as "still yes".
    when_waiting({KEY_ENTER});  // the copyright box
    const Marks got = run(
        "MAIN \"Install\"\r\n"
        "PROMPT QUESTION \"Install the demo?\" \"\"\r\n"
        "IF OK { MARK \"yes\" } IF CANCEL { MARK \"no\" }\r\n"
        "COPYRIGHT \"Lantern Hill\" \"\" \"\" \"\"\r\n"
        "IF OK { MARK \"still yes\" } IF CANCEL { MARK \"still no\" }\r\n"
        "END\r\n");
    EXPECT_EQ(got, r.marks) << r.name;
    EXPECT_TRUE(all_steps_taken()) << r.name;
  }
}

TEST_F(UiScript, BackupInThePathPromptGoesBack) {
  when_waiting(typed("x") + Keys{screen::alt_key('b')});
  when_waiting({KEY_ENTER});
  const Marks got = run(
      "MAIN \"Install\"\r\n"
      "ASK: PROMPT DESTINATION \"C:\\MIRALUNE\"\r\n"
      "IF BACKUP { MARK \"back\" GOTO ASK }\r\n"
      "IF OK { MARK \"ok\" }\r\n"
      "END\r\n");
  EXPECT_EQ(got, (Marks{"back", "ok"}));
  // The "x" typed before Alt+B leaves no trace: the second prompt starts from the script's
  // default, and the stored path gains a backslash.
  EXPECT_STREQ(installer.install_dir, "C:\\MIRALUNE\\");
}

TEST_F(UiScript, WithoutMainNothingOpensAndNoAnswerHolds) {
  const Marks got = run(
      "PROMPT MESSAGE \"Hello\" \"\"\r\n"
      "IF OK { MARK \"ok\" } IF CANCEL { MARK \"cancel\" } IF BACKUP { MARK \"backup\" }\r\n"
      "PROMPT LIST 0 H E 0\r\n"
      "MARK \"done\"\r\n"
      "END\r\n"
      "H: \"h\" RETURN E: \"e\" RETURN\r\n");
  EXPECT_EQ(got, (Marks{"done"}));
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
}

}  // namespace
