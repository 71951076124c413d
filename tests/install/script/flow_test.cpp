// Jumps, the return point, IF blocks and conditions, BEEP, run statement by
// statement on the real keyword tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_text.h"
#include "install/script/jump.h"
#include "install/script/load_script.h"
#include "install/script/statement_loop.h"
#include "install/script/statements.h"
#include "install/script/tokenizer.h"
#include "install/startup.h"
#include "install/state.h"
#include "platform/dos/directories.h"
#include "platform/dos/drives.h"
#include "platform/screen/memory_backend.h"
#include "platform/textui/system.h"
#include "temp_dir.h"

namespace {

// The loop of run_script taken one turn at a time: first() reads the first
// token, step() runs the statement that starts at the token last read and
// returns the token read after it ("" at the end of the script).
std::string first(ScriptContext& c) { return next_token(&c) == 1 ? c.token : ""; }
std::string step(ScriptContext& c) {
  const KeywordEntry* row = recognise_statement(&c, keyword_table());
  if (row != nullptr && row->handler != nullptr) row->handler(&c, row->code);
  return next_token(&c) == 1 ? c.token : "";
}
// The token after the script's first statement.
std::string after_first(ScriptContext& c) {
  first(c);
  return step(c);
}

struct JumpCase {
  const char* name;
  std::string script;  // starts with the jump statement
  bool found;
  const char* next;    // token read after the jump
};

const JumpCase kJumps[] = {
    {"forward", "GOTO THERE x THERE: y", true, "y"},
    {"case is ignored", "GOTO start x START: y", true, "y"},
    {"the tail of a longer word", "GOTO START x RESTART: a START: b", true, "a"},
    {"the first place, inside a comment", "GOTO L x /* L: in */ L: y", true, "in"},
    {"inside a quoted text", "GOTO Q x \"text Q: more\" y", true, "more\""},
    {"backwards, to the jump itself", "B: GOTO B", true, "GOTO"},
    {"missing label", "GOTO NOWHERE x", false, ""},
    {"a name without its colon", "GOTO END1 x END1", false, ""},
};

TEST(EngineFlow, JumpsLandAfterTheFirstLabel) {
  for (const auto& row : kJumps) {
    ScriptText s(row.script);
    EXPECT_EQ(after_first(s.context), row.next) << row.name;
  }
}

TEST(EngineFlow, JumpToLabelReportsAndSavesTheReturnPoint) {
  ScriptText s("CALL SUB after SUB: x");
  ASSERT_EQ(next_token(&s.context), 1);
  ASSERT_EQ(next_token(&s.context), 1);  // the argument, where the handler is called
  const char* argument = s.context.current;
  EXPECT_TRUE(jump_to_label(&s.context, "sub"));
  EXPECT_EQ(s.context.saved_current, argument);
  EXPECT_EQ(s.context.saved_advance, 3);
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_STREQ(s.context.token, "x");
  return_to_saved(&s.context);
  ASSERT_EQ(next_token(&s.context), 1);
  EXPECT_STREQ(s.context.token, "after");
  EXPECT_FALSE(jump_to_label(&s.context, "NONE"));
  EXPECT_EQ(next_token(&s.context), 0);
}

TEST(EngineFlow, MissingLabelEndsALongScriptWhateverItsLength) {
  // text length + name and colon passes 65,535: a 16-bit advance would wrap
  // to 4 and resume reading near the start.
  std::string script = "GOTO ABCDEFGHIJ ";
  script += std::string(static_cast<size_t>(kMaxScriptLength) - script.size() - 5, ' ') + "x y ";
  ASSERT_EQ(script.size(), static_cast<size_t>(kMaxScriptLength) - 1);
  ScriptText s(script);
  EXPECT_EQ(after_first(s.context), "");
  EXPECT_EQ(next_token(&s.context), 0);
}

TEST(EngineFlow, ReturnBeforeAnyReturnPointDoesNothing) {
  ScriptText s("RETURN a");
  EXPECT_EQ(after_first(s.context), "a");
}

TEST(EngineFlow, OneReturnPoint) {
  // CALL inside a called routine replaces the outer return point: the outer
  // RETURN goes back after the inner CALL.
  ScriptText s("CALL A x A: CALL B y RETURN B: RETURN");
  EXPECT_EQ(first(s.context), "CALL");
  EXPECT_EQ(step(s.context), "CALL");    // CALL A: in A
  EXPECT_EQ(step(s.context), "RETURN");  // CALL B: in B
  EXPECT_EQ(step(s.context), "y");       // RETURN: after CALL B
  EXPECT_EQ(step(s.context), "RETURN");  // y is dropped
  EXPECT_EQ(step(s.context), "y");       // A's RETURN: after CALL B again
}

struct BlockCase {
  const char* name;
  const char* script;  // "IF OK" true, "IF CANCEL" false (dialog_result 0)
  const char* next;
};

const BlockCase kBlocks[] = {
    {"true runs the block", "IF OK { a } b", "a"},
    {"false skips the block", "IF CANCEL { a } b", "b"},
    {"brace glued to the first keyword", "IF OK {a } b", "a"},
    {"text before the brace is skipped", "IF OK junk { a }", "a"},
    {"false counts nested braces", "IF CANCEL { IF OK { a } b } c", "c"},
    {"braces in quotes count", "IF CANCEL { WRITETEXT \"{\" } b } c", "c"},
    {"a brace in a comment counts", "IF CANCEL { /* } */ b } c", "*/"},
    {"a brace glued to an argument belongs to it", "IF SOURCE DRIVE 65{ a } b { c }", "c"},
    {"true without a brace ends the script", "IF OK a b", ""},
    {"false without a closing brace ends the script", "IF CANCEL { a", ""},
    // Deliberate: a "}" at depth 0 goes to -1 and does not stop the scan.
    {"a stray closing brace", "IF CANCEL } { a } b", ""},
};

TEST(EngineFlow, IfBlocks) {
  for (const auto& row : kBlocks) {
    reset_installer_state();
    installer.source_drive = 'A';
    ScriptText s(row.script);
    EXPECT_EQ(after_first(s.context), row.next) << row.name;
  }
}

struct ConditionCase {
  const char* name;
  const char* statement;
  void (*setup)(ScriptContext&);
  bool expected;
};

const ConditionCase kConditions[] = {
    {"error set", "IF ERROR", [](ScriptContext&) { installer.error_flag = 1; }, true},
    {"error clear", "IF ERROR", [](ScriptContext&) {}, false},
    {"OK before any prompt", "IF OK", [](ScriptContext&) {}, true},
    {"OK with no answer", "IF OK", [](ScriptContext&) { installer.dialog_result = RESULT_NONE; }, false},
    {"CANCEL", "IF CANCEL", [](ScriptContext&) { installer.dialog_result = RESULT_CANCEL; }, true},
    {"BACKUP", "IF BACKUP", [](ScriptContext&) { installer.dialog_result = RESULT_BACKUP; }, true},
    {"BACKUP on OK", "IF BACKUP", [](ScriptContext&) {}, false},
    {"source drive", "IF SOURCE DRIVE 65", [](ScriptContext&) { installer.source_drive = 'A'; }, true},
    {"source drive, low 8 bits", "IF SOURCE DRIVE 321", [](ScriptContext&) { installer.source_drive = 'A'; }, true},
    {"source drive other", "IF SOURCE DRIVE 66", [](ScriptContext&) { installer.source_drive = 'A'; }, false},
    {"dest drive 0 at start", "IF DEST DRIVE 0", [](ScriptContext&) {}, true},
    {"dest drive -1 is 255", "IF DEST DRIVE -1", [](ScriptContext&) { installer.dest_drive = 255; }, true},
    {"select slots start at 0", "IF SELECT 16 0", [](ScriptContext&) {}, true},
    {"select stored", "IF SELECT 3 2", [](ScriptContext& c) { c.selections[3] = 2; }, true},
    {"select other", "IF SELECT 3 1", [](ScriptContext& c) { c.selections[3] = 2; }, false},
    {"select non-number is 0", "IF SELECT 2 x", [](ScriptContext&) {}, true},
    {"select slot 17", "IF SELECT 17 0", [](ScriptContext&) {}, false},
    {"select slot -1", "IF SELECT -1 0", [](ScriptContext&) {}, false},
};

TEST(EngineFlow, Conditions) {
  for (const auto& row : kConditions) {
    reset_installer_state();
    ScriptText s(std::string(row.statement) + " { yes } no");
    row.setup(s.context);
    EXPECT_EQ(after_first(s.context), row.expected ? "yes" : "no") << row.name;
  }
}

// Drive A: a kit with a normal and a read-only file; drive C: a target.
class EngineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("a/DISK1/README.TXT", "r");
    dir_.write("a/DISK1/LOCKED.TXT", "l");
    std::filesystem::permissions(dir_ / "a/DISK1/LOCKED.TXT", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A file whose path is 63 characters, the longest DOS takes.
    dir_.write("a/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDE/ABCDE.TXT", "x");
    std::filesystem::create_directories(dir_ / "c");
    dos::configure_drives({{'A', (dir_ / "a").string()}, {'C', (dir_ / "c").string()}}, 'A');
    reset_installer_state();
  }
  TempDir dir_;
};

TEST_F(EngineFiles, ExistsAndAbsent) {
  const std::string deep = "A:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE\\";
  const struct {
    const char* statement;
    std::string dir;  // source_dir for SOURCE, dest_dir for DEST
    std::string name;
    bool expected;
  } cases[] = {
      {"IF SOURCE EXISTS", "A:\\DISK1\\", "README.TXT", true},
      {"IF SOURCE EXISTS", "A:\\DISK1\\", "readme.txt", true},
      {"IF SOURCE EXISTS", "A:\\DISK1\\", "LOCKED.TXT", true},  // read only is there
      {"IF SOURCE EXISTS", "A:\\DISK1\\", "NONE.TXT", false},
      {"IF SOURCE ABSENT", "A:\\DISK1\\", "LOCKED.TXT", false},
      {"IF SOURCE ABSENT", "A:\\DISK1\\", "NONE.TXT", true},
      {"IF SOURCE EXISTS", "", "DISK1\\README.TXT", true},  // before CD SOURCE: the current directory
      {"IF DEST EXISTS", "A:\\DISK1\\", "LOCKED.TXT", true},
      {"IF DEST ABSENT", "A:\\DISK1\\", "LOCKED.TXT", false},
      {"IF DEST ABSENT", "C:\\", "README.TXT", true},
      {"IF DEST EXISTS", "A:\\DISK1", "README.TXT", false},  // joined as they stand
      {"IF SOURCE EXISTS", "A:\\", "DISK1", false},            // a directory is no file
      {"IF DEST EXISTS", "A:\\", "DISK1", false},
      {"IF SOURCE EXISTS", deep, "ABCDE.TXT", true},          // 63 characters
      {"IF SOURCE EXISTS", deep, "ABCDEF.TXT", false},        // 64
      {"IF SOURCE ABSENT", deep, "ABCDEF.TXT", true},
      {"IF DEST EXISTS", deep, std::string(70, 'N'), false},
      {"IF DEST ABSENT", deep, std::string(70, 'N'), true},
  };
  for (const auto& row : cases) {
    reset_installer_state();
    copy_field(installer.source_dir, kPathSize, row.dir.c_str());
    copy_field(installer.dest_dir, kPathSize, row.dir.c_str());
    ScriptText s(std::string(row.statement) + " \"" + row.name + "\" { yes } no");
    EXPECT_EQ(after_first(s.context), row.expected ? "yes" : "no") << row.statement << " " << row.dir << row.name;
  }
}

TEST_F(EngineFiles, DestFreeAsksTheDestinationDrive) {
  const struct {
    uint8_t dest_drive;
    bool answers;  // whether the drive is there to answer
  } cases[] = {
      {0, true}, {3, true}, {'C', true}, {'c', true}, {255, true}, {1, true},
      {2, false}, {'Q', false}, {27, false}, {'z', false},
  };
  for (const auto& row : cases) {
    reset_installer_state();
    installer.dest_drive = row.dest_drive;
    ScriptText s("IF DEST FREE 0 { yes } no");
    EXPECT_EQ(after_first(s.context), row.answers ? "yes" : "no") << int{row.dest_drive};
  }
}

TEST_F(EngineFiles, DestFreeDoesNotWrapOnALargeDisk) {
  uint64_t bytes = 0;
  ASSERT_EQ(dos::free_space(3, bytes), dos::Error::none);
  const uint64_t kilobytes = bytes / 1024;
  if (kilobytes < 65535) GTEST_SKIP() << "needs 64 MB free on the temporary disk";
  // 65535 KB or more free: with the 16-bit wrap this read as kilobytes % 65536.
  reset_installer_state();
  installer.dest_drive = 3;
  ScriptText s("IF DEST FREE 65535 { yes } no");
  EXPECT_EQ(after_first(s.context), "yes");
}

TEST(EngineFlow, BeepSoundsWithoutAWindow) {
  screen::MemoryBackend& memory = screen::attach_memory();
  ASSERT_TRUE(tui::start());
  ScriptText s("BEEP BEEP x");
  first(s.context);
  EXPECT_EQ(step(s.context), "BEEP");
  EXPECT_EQ(step(s.context), "x");
  EXPECT_EQ(memory.beeps(), 2);
  tui::stop();
  screen::detach();
}

}  // namespace
