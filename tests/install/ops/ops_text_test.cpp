// OPENTEXT, WRITETEXT, CLOSETEXT.
#include "ops_fixture.h"

namespace {

// Calls the three text handlers directly, with C: mapped to an empty temporary directory, and
// compares what reaches standard output with what ends up in the file. The handlers share
// installer.text_file, which is set between a successful OPENTEXT and CLOSETEXT. Text is shown
// whether or not a file is open, and a ^ becomes a line feed on the console but CR LF in the file.
class OpsText : public OpsTest {};

TEST_F(OpsText, WritetextGoesToConsoleAndFile) {
  struct Row {
    const char* text;
    const char* console;
    const char* stored;
  };
  const Row rows[] = {
      {"Line one^Line two^", "Line one\nLine two\n", "Line one\r\nLine two\r\nLine one\r\nLine two\r\n"},
      {"100%", "100%", "100%100%"},           // no format characters
      {"%s %d %n", "%s %d %n", "%s %d %n%s %d %n"},
      {"^^", "\n\n", "\r\n\r\n\r\n\r\n"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    StdoutCapture out;
    run(handle_opentext, {"README.TXT"});
    ASSERT_TRUE(installer.text_file);
    run(handle_writetext, {row.text});
    // The second write shows that text is appended, so the stored column holds the text doubled
    // while the console column is doubled in the comparison.
    run(handle_writetext, {row.text});
    EXPECT_EQ(out.text(), std::string(row.console) + row.console);
    run(handle_closetext, {});
    EXPECT_FALSE(installer.text_file);
    EXPECT_EQ(c.read("README.TXT"), row.stored);
  }
  expect_no_open_files();
}

TEST_F(OpsText, WritetextWithoutFileOnlyShows) {
  StdoutCapture out;
  run(handle_writetext, {"Hello^"});
  run(handle_closetext, {});  // nothing open: nothing to do
  EXPECT_EQ(out.text(), "Hello\n");
  EXPECT_TRUE(std::filesystem::is_empty(c.path()));
}

TEST_F(OpsText, OpentextOnUncreatableNameLeavesNoFile) {
  run(handle_opentext, {"NODIR\\README.TXT"});
  EXPECT_FALSE(installer.text_file);
  StdoutCapture out;
  run(handle_writetext, {"shown"});
  EXPECT_EQ(out.text(), "shown");
  EXPECT_TRUE(std::filesystem::is_empty(c.path()));
}

// A second OPENTEXT closes the first file and keeps what was buffered for it.
TEST_F(OpsText, SecondOpentextKeepsFirstFile) {
  {
    StdoutCapture out;
    run(handle_opentext, {"ONE.TXT"});
    run(handle_writetext, {"first^"});
    // The lower-case name is created as TWO.TXT on the host, which is the name read back below.
    run(handle_opentext, {"two.txt"});
    run(handle_writetext, {"second^"});
    run(handle_closetext, {});
    EXPECT_EQ(out.text(), "first\nsecond\n");
  }
  EXPECT_EQ(c.read("ONE.TXT"), "first\r\n");
  EXPECT_EQ(c.read("TWO.TXT"), "second\r\n");
  expect_no_open_files();
}

TEST_F(OpsText, OpentextEmptiesAnExistingFile) {
  c.write("OLD.TXT", "old contents");
  run(handle_opentext, {"OLD.TXT"});
  run(handle_closetext, {});
  EXPECT_EQ(c.read("OLD.TXT"), "");
}

TEST_F(OpsText, ErrorFlagIsLeftAlone) {
  // Starting from both values catches a handler that sets the flag as well as one that clears it.
  for (uint16_t flag : {0, 1}) {
    installer.error_flag = flag;
    StdoutCapture out;
    run(handle_opentext, {"NODIR\\X.TXT"});
    run(handle_writetext, {"x"});
    run(handle_opentext, {"X.TXT"});
    run(handle_closetext, {});
    EXPECT_EQ(installer.error_flag, flag);
  }
}

}  // namespace
