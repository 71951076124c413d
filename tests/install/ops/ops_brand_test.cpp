// BRAND.
#include <filesystem>

#include "ops_fixture.h"

namespace {

class OpsBrand : public OpsTest {};

TEST_F(OpsBrand, OverwritesTheFirstOccurrence) {
  struct Row {
    std::string before;
    const char* marker;
    const char* replacement;
    std::string after;
  };
  const Row rows[] = {
      {"XAABX", "AAB", "ZZZ", "XZZZX"},
      // Deliberately unlike a restart after the byte that broke a partial
      // match: the true first occurrence is found.
      {"AAAB", "AAB", "ZZZ", "AZZZ"},
      {"ABABAC", "ABAC", "1234", "AB1234"},
      {"aaaaab", "aaab", "XXXX", "aaXXXX"},
      {"MARK..MARK", "MARK", "done", "done..MARK"},        // only the first
      {"aMARKbcde", "MARK", "MARK++", "aMARK++de"},        // longer: runs over what follows
      {"xxMARK", "MARK", "REPLACED", "xxREPLACED"},        // and past the end of the file
      {"aMARKb", "MARK", "XY", "aXYRKb"},                  // shorter: the rest stays
      {"MARK", "MARK", "", "MARK"},                        // nothing to write
      {"no marker here", "MARK", "XXXX", "no marker here"},
      {"MAR", "MARK", "XXXX", "MAR"},                      // cut at the end
      {"anything", "", "XXXX", "anything"},                // an empty marker matches nothing
      {"", "MARK", "XXXX", ""},
      {std::string("a\xFF\xFE" "b\0c", 6), "\xFF\xFE", "zz", std::string("azzb\0c", 6)},
      {"100% serial=XXXXXXXX;", "XXXXXXXX", "12345678", "100% serial=12345678;"},
      {std::string(70000, 'x') + "ENDMARK", "ENDMARK", "stamped", std::string(70000, 'x') + "stamped"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before.substr(0, 40) + " / " + row.marker);
    c.write("GAME.EXE", row.before);
    installer.error_flag = 1;
    run(handle_brand, {"game.exe", row.marker, row.replacement});
    EXPECT_EQ(c.read("GAME.EXE"), row.after);
    EXPECT_EQ(installer.error_flag, 1);
  }
  expect_no_open_files();
}

TEST_F(OpsBrand, LeavesMissingAndReadOnlyFilesAlone) {
  c.write("LOCKED.EXE", "aMARKb");
  ASSERT_EQ(dos::set_read_only("C:\\LOCKED.EXE", true), dos::Error::none);
  run(handle_brand, {"LOCKED.EXE", "MARK", "XXXX"});
  run(handle_brand, {"MISSING.EXE", "MARK", "XXXX"});
  EXPECT_EQ(c.read("LOCKED.EXE"), "aMARKb");
  EXPECT_FALSE(std::filesystem::exists(c / "MISSING.EXE"));
  expect_no_open_files();
}

TEST_F(OpsBrand, TextFileStaysOpenAcrossBrand) {
  c.write("GAME.CFG", "name=NAME");
  {
    StdoutCapture out;
    run(handle_opentext, {"LOG.TXT"});
    run(handle_writetext, {"before^"});
    run(handle_brand, {"GAME.CFG", "NAME", "Ada!"});
    run(handle_writetext, {"after^"});
    run(handle_closetext, {});
  }
  EXPECT_EQ(c.read("GAME.CFG"), "name=Ada!");
  EXPECT_EQ(c.read("LOG.TXT"), "before\r\nafter\r\n");
}

}  // namespace
