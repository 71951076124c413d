// PROMPT DISK, DESTINATION, SOURCE, DEVICE, MESSAGE, ERROR and QUESTION:
// what each dialog shows, which answer each key gives, and what is stored.
#include "install/script/codes.h"
#include "install/ui/statements.h"
#include "install/ui/templates.h"
#include "ui_fixture.h"

namespace {

using screen::alt_key;
using screen::KEY_BACKSPACE;
using screen::KEY_END;
using screen::KEY_ENTER;
using screen::KEY_ESC;
using screen::KEY_TAB;

// Empties the one-line edit field, whatever it held.
Keys cleared() {
  // End comes first because Backspace deletes only to the left of the caret. 80 presses are more
  // than a path of 63 characters or a token of 79 needs. The surplus ones must not beep, since
  // DestinationRefusesAPathLongerThan63 counts beeps.
  Keys keys = {KEY_END};
  for (int i = 0; i < 80; ++i) keys.push_back(KEY_BACKSPACE);
  return keys;
}

class UiPrompt : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    set_args(context_, {"Miralune Demo Installation"});
    handle_main(&context_, 0);
  }
  // set_args writes only as many arguments as it is given, so the later ones keep what an earlier
  // statement left there, and an empty list changes nothing.
  void prompt(uint16_t code, std::initializer_list<const char*> args) {
    set_args(context_, args);
    EXPECT_EQ(handle_prompt(&context_, code), 1);
  }
  ScriptContext context_{};
};

struct Answer {
  const char* name;
  Keys keys;
  int16_t result;
};

TEST_F(UiPrompt, DiskPromptAnswersAndStoresTheLabelOnlyOnOk) {
  const Answer answers[] = {
      {"Enter", {KEY_ENTER}, RESULT_OK},
      {"Alt-O", {alt_key('o')}, RESULT_OK},
      {"Alt-B", {alt_key('b')}, RESULT_BACKUP},
      {"Tab to Backup, Enter", {KEY_TAB, KEY_ENTER}, RESULT_BACKUP},
      {"Alt-C", {alt_key('c')}, RESULT_CANCEL},
      {"Esc", {KEY_ESC}, RESULT_CANCEL},
  };
  for (const Answer& a : answers) {
    // Set again for each row, because a row answered with OK leaves the new label behind and the
    // Backup and Cancel rows could then not show that the old one is kept.
    copy_field(installer.disk_name, kLineSize, "Old disk");
    when_waiting(a.keys);
    prompt(CODE_PROMPT_DISK, {"Miralune Demo Disk 2"});
    EXPECT_TRUE(all_steps_taken()) << a.name;
    EXPECT_EQ(installer.dialog_result, a.result) << a.name;
    EXPECT_STREQ(installer.disk_name, a.result == RESULT_OK ? "Miralune Demo Disk 2" : "Old disk") << a.name;
  }
}

// The label line is cut at its 48 columns, also for a label of a whole token.
TEST_F(UiPrompt, DiskPromptShowsTheLabelAndTheSourceDrive) {
  installer.source_drive = 'A';
  const std::string labels[] = {"Miralune Demo Disk 1", std::string(79, 'L')};
  for (const std::string& label : labels) {
    when_waiting(
        [&label] {
          // dbPromptDisk stands at column 12, row 7.
          EXPECT_EQ(at(15, 8 + 1, 31), "Please insert the disk labeled:");
          // The marker and a blank take 2 of the 48 columns, which leaves 46 for the label. The 79
          // letters are cut there, while the 20 characters of the first label show whole.
          EXPECT_EQ(screen_line(15, 11, 48), "► " + label.substr(0, 46));
          // Every column is checked, so the attribute must cover the full width of the line and
          // not just the part under a short label.
          for (int x = 15; x < 15 + 48; ++x) EXPECT_EQ(screen::attr_at(x, 11), 0x07) << "column " << x;
          EXPECT_EQ(at(15, 13, 12), "Into drive A");
        },
        {KEY_ESC});
    prompt(CODE_PROMPT_DISK, {label.c_str()});
    EXPECT_TRUE(all_steps_taken()) << label;
  }
}

TEST_F(UiPrompt, MessageErrorAndQuestionAnswers) {
  // The three statements take the same two texts, so one table serves them all. For QUESTION, No
  // and Esc give the same RESULT_CANCEL.
  struct Row {
    uint16_t code;
    Answer answer;
  };
  const Row rows[] = {
      {CODE_PROMPT_MESSAGE, {"message Enter", {KEY_ENTER}, RESULT_OK}},
      {CODE_PROMPT_MESSAGE, {"message Alt-O", {alt_key('o')}, RESULT_OK}},
      {CODE_PROMPT_MESSAGE, {"message Esc", {KEY_ESC}, RESULT_CANCEL}},
      {CODE_PROMPT_ERROR, {"error Enter", {KEY_ENTER}, RESULT_OK}},
      {CODE_PROMPT_ERROR, {"error Esc", {KEY_ESC}, RESULT_CANCEL}},
      {CODE_PROMPT_QUESTION, {"question Enter on Yes", {KEY_ENTER}, RESULT_OK}},
      {CODE_PROMPT_QUESTION, {"question Alt-Y", {alt_key('y')}, RESULT_OK}},
      {CODE_PROMPT_QUESTION, {"question Alt-N", {alt_key('n')}, RESULT_CANCEL}},
      {CODE_PROMPT_QUESTION, {"question Tab to No, Enter", {KEY_TAB, KEY_ENTER}, RESULT_CANCEL}},
      {CODE_PROMPT_QUESTION, {"question Esc", {KEY_ESC}, RESULT_CANCEL}},
  };
  for (const Row& r : rows) {
    when_waiting(r.answer.keys);
    prompt(r.code, {"Line one", "Line two"});
    EXPECT_TRUE(all_steps_taken()) << r.answer.name;
    EXPECT_EQ(installer.dialog_result, r.answer.result) << r.answer.name;
    // The texts were the statement's; nothing points at them afterwards.
    EXPECT_EQ(installer.prompt_text1, nullptr) << r.answer.name;
    EXPECT_EQ(installer.prompt_text2, nullptr) << r.answer.name;
  }
}

TEST_F(UiPrompt, MessageLinesAreCutAtTheirControls) {
  // 56 columns; the 57th character must not show.
  const std::string line1 = std::string(56, 'a') + "ZZZZ";
  // The line is 60 characters long. Its 56 fitting ones fill columns 13 to 68, so a Z at column 69
  // would mean that the text ran past its control.
  when_waiting(
      [&line1] {
        // dbPromptMessage stands at column 10, row 8.
        EXPECT_EQ(at(13, 10, 56), line1.substr(0, 56));
        EXPECT_NE(at(13 + 56, 10, 1), "Z") << row(10);
        EXPECT_EQ(at(13, 11, 11), "Second line");
      },
      {KEY_ENTER});
  prompt(CODE_PROMPT_MESSAGE, {line1.c_str(), "Second line"});
  EXPECT_TRUE(all_steps_taken());
}

// No step is queued, because neither statement opens a dialog that would wait for a key. The
// handler still returns 1, and the result stays at the RESULT_NONE set by the fixture.
TEST_F(UiPrompt, SourceAndDeviceOpenNothing) {
  copy_field(installer.source_root, kPathSize, "A:\\KIT");
  prompt(CODE_PROMPT_SOURCE, {});
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_STREQ(installer.source_root, "A:\\KIT");
  EXPECT_EQ(installer.source_dir[0], '\0');
  prompt(CODE_PROMPT_DEVICE, {"SB", "220"});
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
}

struct Destination {
  const char* name;
  const char* install_dir;  // before
  Keys keys;
  const char* stored;
  uint8_t dest_drive;
  int16_t result;
};

TEST_F(UiPrompt, DestinationStoresTheAnswerInCapitalsWithABackslash) {
  // The rows with an empty install_dir are offered the statement's C:\MIRALUNE, the others the
  // path already stored. On OK trailing blanks go first, then capitals and a closing backslash are
  // made, so a cleared field ends up as a lone backslash.
  const Destination rows[] = {
      {"default taken", "", {KEY_ENTER}, "C:\\MIRALUNE\\", 'C', RESULT_OK},
      {"capitals, trailing blanks cut", "", cleared() + typed("c:\\games  ") + Keys{KEY_ENTER}, "C:\\GAMES\\", 'C',
       RESULT_OK},
      {"no drive", "", cleared() + typed("\\games") + Keys{KEY_ENTER}, "\\GAMES\\", 0xFF, RESULT_OK},
      {"field cleared", "", cleared() + Keys{KEY_ENTER}, "\\", 0xFF, RESULT_OK},
      {"leading blank kept", "", cleared() + typed(" c:\\x") + Keys{KEY_ENTER}, " C:\\X\\", 0xFF, RESULT_OK},
      {"backslash not doubled", "", cleared() + typed("a:\\x\\") + Keys{KEY_ENTER}, "A:\\X\\", 'A', RESULT_OK},
      {"stored path offered", "D:\\GAMES\\", {KEY_ENTER}, "D:\\GAMES\\", 'D', RESULT_OK},
      {"Cancel after editing", "E:\\OLD\\", cleared() + typed("c:\\new") + Keys{alt_key('c')}, "E:\\OLD\\", 'E',
       RESULT_CANCEL},
      {"Backup after editing", "E:\\OLD\\", cleared() + typed("c:\\new") + Keys{alt_key('b')}, "E:\\OLD\\", 'E',
       RESULT_BACKUP},
      {"Esc after editing", "E:\\OLD\\", cleared() + typed("c:\\new") + Keys{KEY_ESC}, "E:\\OLD\\", 'E',
       RESULT_CANCEL},
  };
  for (const Destination& d : rows) {
    copy_field(installer.install_dir, kPathSize, d.install_dir);
    // The drive starts out in step with the path, so the rows that are not answered with OK can
    // show it unchanged. The 0 for an empty path equals no expected value, so those rows show that
    // a drive was really stored.
    installer.dest_drive = d.install_dir[0] != '\0' ? static_cast<uint8_t>(d.install_dir[0]) : 0;
    when_waiting(d.keys);
    prompt(CODE_PROMPT_DESTINATION, {"C:\\MIRALUNE"});
    EXPECT_TRUE(all_steps_taken()) << d.name;
    EXPECT_EQ(installer.dialog_result, d.result) << d.name;
    EXPECT_STREQ(installer.install_dir, d.stored) << d.name;
    EXPECT_EQ(installer.dest_drive, d.dest_drive) << d.name;
  }
}

TEST_F(UiPrompt, SecondDestinationPromptOffersTheStoredPath) {
  when_waiting(cleared() + typed("c:\\games") + Keys{KEY_ENTER});
  prompt(CODE_PROMPT_DESTINATION, {"C:\\MIRALUNE"});
  ASSERT_STREQ(installer.install_dir, "C:\\GAMES\\");
  // dbPromptPath stands at column 12, row 8; its edit field at column 15, row 12.
  when_waiting([] { EXPECT_EQ(at(15, 12, 10), "C:\\GAMES\\ ") << row(12); }, {KEY_ESC});
  prompt(CODE_PROMPT_DESTINATION, {"C:\\MIRALUNE"});
  EXPECT_TRUE(all_steps_taken());
}

// install_dir holds 63 characters: an answer that would not fit with its
// backslash is refused with a beep and the dialog stays open.
TEST_F(UiPrompt, DestinationRefusesAPathLongerThan63) {
  const std::string fits_bare = "C:\\" + std::string(59, 'A');        // 62, and the backslash
  const std::string fits_slash = "C:\\" + std::string(59, 'A') + "\\";  // 63
  const std::string too_long = "C:\\" + std::string(60, 'A');        // 63, and the backslash
  struct Row {
    std::string typed;
    bool accepted;
  };
  // The length that counts is the one after blanks are cut and the backslash is added. The 62
  // characters with 5 blanks therefore come to 63 and pass, while the bare 63 would become 64 and
  // are refused.
  const Row rows[] = {
      {fits_bare, true}, {fits_slash, true}, {fits_bare + "     ", true}, {too_long, false}, {too_long + "\\B", false},
  };
  for (const Row& r : rows) {
    // Emptied so that each row starts from the statement's default and a path stored by the row
    // before cannot pass for this one's answer.
    installer.install_dir[0] = '\0';
    const int beeps = memory().beeps();
    when_waiting(cleared() + typed(r.typed) + Keys{KEY_ENTER});
    if (!r.accepted) {
      // A refused answer leaves the handler waiting, so this second step has to type a path that
      // is accepted. Had the dialog closed at the first Enter, the step would be left over and
      // all_steps_taken() would fail.
      when_waiting(
          [beeps, this] {
            EXPECT_NE(open_dialog(), nullptr) << "the dialog closed";
            EXPECT_EQ(memory().beeps(), beeps + 1);
          },
          cleared() + typed("c:\\short") + Keys{KEY_ENTER});
    }
    prompt(CODE_PROMPT_DESTINATION, {"C:\\MIRALUNE"});
    EXPECT_TRUE(all_steps_taken()) << r.typed;
    EXPECT_EQ(installer.dialog_result, RESULT_OK) << r.typed;
    std::string expected = r.accepted ? r.typed : "C:\\SHORT\\";
    while (expected.back() == ' ') expected.pop_back();
    // Repeats the handler's order: blanks are gone by now, and a path typed with its backslash
    // gets no second one.
    if (expected.back() != '\\') expected += '\\';
    EXPECT_EQ(installer.install_dir, expected) << r.typed;
    EXPECT_LE(std::strlen(installer.install_dir), 63u);
  }
}

}  // namespace
