// PROMPT LIST: reading its two routines, the device list dialog, and the
// number it stores.
#include "install/script/codes.h"
#include "install/script/statements.h"
#include "install/script/tokenizer.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "ui_fixture.h"

namespace {

using screen::KEY_DOWN;
using screen::KEY_END;
using screen::KEY_ENTER;
using screen::KEY_ESC;

// dbPromptDevice stands at column 11, row 3: headings on rows 5 to 7 and the
// description line on row 9 from column 14; the list box's first line is on
// row 11 from column 15, inside its frame.
constexpr int kTextColumn = 14;
constexpr int kDescriptionRow = 9;

// Each string is put in quotes with a blank in front, so the result can follow a label directly:
// {"A", "B"} gives HEADS: "A" "B". An empty vector adds nothing, and the routine is then just its
// label and RETURN.
std::string quoted(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += " \"" + l + "\"";
  return s;
}

// The context holds bare pointers into script_, so the script is a member and outlives the handler
// call. Assigning script_ again makes those pointers stale, which is why prepare() sets up the
// context anew each time.
class UiPromptList : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    set_args(context_, {"Setup"});
    handle_main(&context_, 0);
  }

  // PROMPT LIST slot HEADS ITEMS default, then NEXT, then the two routines.
  // `routines` replaces them when given.
  void run(int slot, int selection, const std::vector<std::string>& headings,
           const std::vector<std::string>& entries, const std::string& routines = "") {
    prepare(slot, selection, headings, entries, routines);
    EXPECT_EQ(handle_prompt(&context_, CODE_PROMPT_LIST), 1);
  }

  // Kept apart from run() so that a test can change the context between building the script and
  // calling the handler.
  void prepare(int slot, int selection, const std::vector<std::string>& headings,
               const std::vector<std::string>& entries, const std::string& routines) {
    const std::string number = std::to_string(selection);
    script_ = "PROMPT LIST " + std::to_string(slot) + " HEADS ITEMS " + number + " NEXT\r\n";
    script_ += routines.empty() ? "HEADS:" + quoted(headings) + " RETURN\r\nITEMS:" + quoted(entries) + " RETURN\r\n"
                                : routines;
    // The search text includes ITEMS because the number alone could match the slot first, as in
    // PROMPT LIST 0 HEADS ITEMS 0. In PROMPT LIST 3 HEADS ITEMS 1 the match starts at offset 19,
    // on the blank before ITEMS, and the 7 characters of " ITEMS " lead to the 1 at offset 26. The
    // position and the remaining count move together so that they still meet at the end of the
    // script.
    place(context_, script_, (" ITEMS " + number).c_str());
    context_.current += 7;  // on the default, the statement's last token
    context_.remaining -= 7;
    // place() set the advance to the length of the whole search text. It has to be the length of
    // the default alone, 3 for 300, or the next token would be read from too far on.
    context_.advance = static_cast<uint16_t>(number.size());
    set_args(context_, {std::to_string(slot).c_str(), "HEADS", "ITEMS", number.c_str()});
  }

  // The script goes on with the token after the statement.
  void expect_goes_on() {
    // The routines lie behind NEXT in the script, so reading them moves the position past it.
    // Finding NEXT here shows that the handler put the position back on the statement's last
    // token.
    ASSERT_EQ(next_token(&context_), 1);
    EXPECT_STREQ(context_.token, "NEXT");
  }

  static std::string description() { return screen_line(kTextColumn, kDescriptionRow, 40); }
  // Looks up the dialog through the focus, so it is meant for a step that runs while the dialog is
  // open.
  static int highlighted() { return tui::list_selection(open_dialog(), ID_SELDEVICE); }

  std::string script_;
  ScriptContext context_{};
};

// Entries 0 and 2 differ only in case, which EqualEntriesGiveTheUpperOne needs, and the count of 3
// is what DefaultOutsideTheListDescribesNothing expects to be stored.
const std::vector<std::string> kDevices = {"Sound Blaster", "PC Speaker", "SOUND BLASTER"};

TEST_F(UiPromptList, DefaultIsHighlightedAndDescribed) {
  // Steps are queued before the handler is called, because it does not return until the dialog has
  // closed.
  when_waiting(
      [] {
        EXPECT_EQ(highlighted(), 1);
        EXPECT_EQ(screen_picture(11, 3, 57, 18), R"(
╔                                                       ╗
║                                                       ║
║  Choose a device.                                     ║
║  Second heading                                       ║
║                                                       ║
║                                                       ║
║  PC Speaker                                           ║
║  ┌──────────────────────────────────────┐             ║
║  │Sound Blaster                         │             ║
║  │PC Speaker                            │             ║
║  │SOUND BLASTER                         │             ║
║  │                                      │     Ok   ▄  ║
║  │                                      │   ▀▀▀▀▀▀▀▀  ║
║  │                                      │   Backup ▄  ║
║  │                                      │   ▀▀▀▀▀▀▀▀  ║
║  │                                      │   Cancel ▄  ║
║  └──────────────────────────────────────┘   ▀▀▀▀▀▀▀▀  ║
╚═══════════════════════════════════════════════════════╝
)");
      },
      {KEY_ENTER});
  run(3, 1, {"Choose a device.", "Second heading"}, kDevices);
  EXPECT_TRUE(all_steps_taken());
  EXPECT_EQ(installer.dialog_result, RESULT_OK);
  EXPECT_EQ(context_.selections[3], 1);
  expect_goes_on();
}

TEST_F(UiPromptList, DownMovesTheHighlightAndTheDescription) {
  // Down is a step of its own so that the next one looks at the screen only when the program waits
  // again, after the key has been handled.
  when_waiting({KEY_DOWN});
  when_waiting([] { EXPECT_EQ(description(), "PC Speaker"); }, {KEY_ENTER});
  run(0, 0, {"Heading"}, kDevices);
  EXPECT_TRUE(all_steps_taken());
  EXPECT_EQ(context_.selections[0], 1);
}

// The description line is matched, case aside, from the top.
TEST_F(UiPromptList, EqualEntriesGiveTheUpperOne) {
  when_waiting({KEY_ENTER});
  run(0, 2, {"Heading"}, kDevices);
  EXPECT_EQ(context_.selections[0], 0);
}

// Two entries alike in the 40 columns the list shows still differ.
TEST_F(UiPromptList, LongEntriesAreMatchedWhole) {
  // Both long entries are 46 characters and show the same 40 on the description line. A match on
  // the visible text would stop at entry 1, so the stored 2 shows that the whole text is compared.
  const std::string stem(45, 'x');
  when_waiting([&stem] { EXPECT_EQ(description(), stem.substr(0, 40)); }, {KEY_ENTER});
  run(0, 2, {"Heading"}, {"short", stem + "A", stem + "B"});
  EXPECT_EQ(context_.selections[0], 2);
}

TEST_F(UiPromptList, DefaultOutsideTheListDescribesNothing) {
  // With three entries the valid defaults are 0 to 2, so 3 is the first one past the end.
  for (int selection : {3, -1, 300}) {
    when_waiting([] { EXPECT_EQ(description(), ""); }, {KEY_ENTER});
    run(0, selection, {"Heading"}, kDevices);
    EXPECT_TRUE(all_steps_taken()) << selection;
    // OK before the highlight moved names no entry: the number of entries.
    EXPECT_EQ(context_.selections[0], 3) << selection;
  }
}

TEST_F(UiPromptList, EmptyListStoresZero) {
  // A value other than 0 beforehand, so that the 0 checked below must have been stored by this
  // prompt.
  context_.selections[0] = 9;
  when_waiting([] { EXPECT_EQ(description(), ""); }, {KEY_ENTER});
  run(0, 0, {"Heading"}, {});
  EXPECT_EQ(installer.list_entries[0][0], '\0');
  EXPECT_EQ(context_.selections[0], 0);
  expect_goes_on();
}

TEST_F(UiPromptList, OnlyThreeHeadingsShowAndFourAreKept) {
  when_waiting(
      [] {
        EXPECT_EQ(at(kTextColumn, 5, 5), "Head1");
        EXPECT_EQ(at(kTextColumn, 6, 5), "Head2");
        EXPECT_EQ(at(kTextColumn, 7, 5), "Head3");
        for (int y = 0; y < 25; ++y) EXPECT_EQ(row(y).find("Head4"), std::string::npos) << y;
      },
      {KEY_ENTER});
  run(0, 0, {"Head1", "Head2", "Head3", "Head4", "Head5"}, kDevices);
  // The fourth heading is kept though the dialog has no line for it, and the fifth is read and
  // dropped. The script must still go on at NEXT after that.
  EXPECT_STREQ(installer.list_headings[3], "Head4");
  expect_goes_on();
}

TEST_F(UiPromptList, FewerHeadingsEndWithAnEmptyLine) {
  // Text left by an earlier prompt. The handler has to end the headings with an empty string, or
  // this line would pass for a second heading.
  copy_field(installer.list_headings[1], kLineSize, "stale");
  when_waiting({KEY_ENTER});
  run(0, 0, {"Only"}, kDevices);
  EXPECT_STREQ(installer.list_headings[0], "Only");
  EXPECT_EQ(installer.list_headings[1][0], '\0');
}

TEST_F(UiPromptList, FortyFiveEntriesAreCutTo39) {
  std::vector<std::string> entries;
  // Entries run from E0 to E44. The list keeps E0 to E38, and index 39 stays empty to mark the
  // end, so End lands on E38 and 38 is stored.
  for (int i = 0; i < 45; ++i) entries.push_back("E" + std::to_string(i));
  when_waiting({KEY_END});
  when_waiting([] { EXPECT_EQ(description(), "E38"); }, {KEY_ENTER});
  run(0, 0, {"Heading"}, entries);
  EXPECT_TRUE(all_steps_taken());
  EXPECT_STREQ(installer.list_entries[38], "E38");
  EXPECT_EQ(installer.list_entries[39][0], '\0');
  EXPECT_EQ(context_.selections[0], 38);
  expect_goes_on();
}

// A routine that is missing gives an empty list, one without RETURN what it
// held up to the end of the script; either way the script goes on after the
// statement.
TEST_F(UiPromptList, MissingRoutinesAndMissingReturn) {
  struct Row {
    const char* name;
    std::string routines;
    std::vector<std::string> entries;
    std::vector<std::string> headings;
  };
  // In the rows without RETURN, the open routine stands last, so that nothing but the end of the
  // script can stop it.
  const Row rows[] = {
      {"no such labels", "ELSEWHERE: \"x\" RETURN\r\n", {}, {}},
      {"entries without RETURN", "HEADS: \"H\" RETURN\r\nITEMS: \"A\" \"B\"", {"A", "B"}, {"H"}},
      {"headings without RETURN", "ITEMS: \"A\" RETURN\r\nHEADS: \"H1\" \"H2\"", {"A"}, {"H1", "H2"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    when_waiting({KEY_ESC});
    run(0, 0, {}, {}, r.routines);
    for (size_t i = 0; i < r.entries.size(); ++i) EXPECT_EQ(installer.list_entries[i], r.entries[i]);
    // The rows share the installer state, so this also catches leftovers: the second row leaves B
    // at index 1, and the third, with A alone, must find that index empty.
    EXPECT_EQ(installer.list_entries[r.entries.size()][0], '\0');
    for (size_t i = 0; i < r.headings.size(); ++i) EXPECT_EQ(installer.list_headings[i], r.headings[i]);
    EXPECT_EQ(installer.list_headings[r.headings.size()][0], '\0');
    expect_goes_on();
  }
}

TEST_F(UiPromptList, OnlyOkStoresAndOnlyInSlots0To16) {
  struct Row {
    const char* name;
    int slot;
    Keys keys;
    int16_t result;
  };
  const Row rows[] = {
      {"slot 16", 16, {KEY_ENTER}, RESULT_OK},      {"slot 17", 17, {KEY_ENTER}, RESULT_OK},
      {"slot -1", -1, {KEY_ENTER}, RESULT_OK},      {"Cancel", 4, {screen::alt_key('c')}, RESULT_CANCEL},
      {"Backup", 4, {screen::alt_key('b')}, RESULT_BACKUP}, {"Esc", 4, {KEY_ESC}, RESULT_CANCEL},
  };
  for (const Row& r : rows) {
    // No answer here stores 77, so any slot that was written shows up below.
    for (int16_t& s : context_.selections) s = 77;
    when_waiting(r.keys);
    run(r.slot, 1, {"Heading"}, kDevices);
    EXPECT_EQ(installer.dialog_result, r.result) << r.name;
    for (int i = 0; i < 17; ++i) {
      // Slots 17 and -1 match no i from 0 to 16, so all the numbers must stay 77 for them,
      // although the dialog still answers RESULT_OK.
      const int16_t expected = (r.result == RESULT_OK && i == r.slot) ? 1 : 77;
      EXPECT_EQ(context_.selections[i], expected) << r.name << ", slot " << i;
    }
  }
}

// PROMPT LIST inside a called routine: that routine's RETURN still goes back
// after its CALL.
TEST_F(UiPromptList, KeepsTheCallersReturnPoint) {
  prepare(0, 0, {}, {}, "HEADS: \"H\" RETURN\r\nITEMS: \"A\" RETURN\r\nCALLER AFTERCALL");
  // The return point that a CALL wrote: on its argument.
  const size_t call = script_.find("CALLER");
  // Stands for a CALL whose argument is CALLER: the position is on that word and the advance is
  // its 6 letters, so a return resumes at AFTERCALL. The RETURNs that end HEADS and ITEMS must not
  // use up or replace this point.
  context_.saved_current = script_.c_str() + call;
  context_.saved_remaining = static_cast<int32_t>(script_.size() - call);
  context_.saved_advance = 6;
  when_waiting({KEY_ENTER});
  // Called directly, since run() would build the script and the context again.
  handle_prompt(&context_, CODE_PROMPT_LIST);
  expect_goes_on();
  handle_return(&context_, CODE_RETURN);
  ASSERT_EQ(next_token(&context_), 1);
  EXPECT_STREQ(context_.token, "AFTERCALL");
}

TEST_F(UiPromptList, DoubleClickChoosesALine) {
  // Line 2 of the list (PC Speaker) is on row 12.
  when_waiting(
      [this] {
        // The list's first line is on row 11, so row 12 is entry 1. The second press of the pair
        // arrives as double_click, between two releases. No key follows, so the double click
        // itself has to close the dialog with OK.
        memory().push_mouse(screen::MouseAction::press, 16, 12);
        memory().push_mouse(screen::MouseAction::release, 16, 12);
        memory().push_mouse(screen::MouseAction::double_click, 16, 12);
        memory().push_mouse(screen::MouseAction::release, 16, 12);
      },
      {});
  run(0, 0, {"Heading"}, kDevices);
  EXPECT_EQ(installer.dialog_result, RESULT_OK);
  EXPECT_EQ(context_.selections[0], 1);
}

}  // namespace
