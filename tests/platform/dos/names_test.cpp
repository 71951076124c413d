/*
 * Runs literal tables of inputs and expected results through the four DOS name functions:
 * matching, validity, extension and stored form. The tests use no fixture and share no state, so
 * their order is free. Every loop checks with EXPECT and prints the row's input, so one failing
 * row does not hide the rows after it.
 */
#include "platform/dos/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

TEST(DosNames, WildcardMatch) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A question mark also matches past the end of a part, so A?.TXT takes A.TXT. It still uses up a
  // character when there is one: in *.T?T against A.TT it takes the second T, and the last T of
  // the pattern finds nothing.
  const Row rows[] = {
      {"*", "README.TXT", true},
      {"*", "README", true},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.COM", "X.COM", true},
      {"*.COM", "X.EXE", false},
      {"*.com", "SETUP.COM", true},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A?.TXT", "B.TXT", false},
      {"FIL*NAM.*", "FILEXYZ.DOC", true},  // reads as FIL?????.???
      {"FIL*NAM.*", "FIL", true},
      {"FIL*NAM.*", "FOO.NAM", false},
      {"README.TXT", "readme.txt", true},
      {"README.TXT", "README.TX", false},
      {"README", "README.TXT", false},
      {"*.T?T", "A.TXT", true},
      {"*.T?T", "A.TT", false},
      {"LONGNAME1.TXT", "LONGNAME.TXT", true},  // name characters past the eighth are dropped
      {"A*B", "AXYZ.DOC", true},                // deliberate: the star fills the extension too
      {"A*B.", "AXYZ.DOC", false},
      {"????????.???", "A", true},
      {"", "A", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(dos::wildcard_match(r.pattern, r.name), r.match) << r.pattern << " vs " << r.name;
}

TEST(DosNames, ValidNames) {
  struct Row {
    const char* name;
    bool valid;
  };
  // Parts of exactly eight and three characters pass, and one more in either fails; nothing is cut
  // to fit here.
  const Row rows[] = {
      {"README.TXT", true}, {"readme.txt", true}, {"A", true},         {"ABCDEFGH.ABC", true},
      {"$!~_.(-)", true},   {"ABCDEFGHI", false}, {"A.ABCD", false},   {"A.B.C", false},
      {".PROFILE", false},  {"A.", false},        {"A B", false},      {"A+B", false},
      {"caf\xc3\xa9", false}, {"", false},        {"A*", false},       {"CON:", false},
  };
  for (const Row& r : rows) EXPECT_EQ(dos::is_dos_name(r.name), r.valid) << r.name;
}

TEST(DosNames, ExtensionOfTheLastName) {
  struct Row {
    const char* path;
    const char* extension;  // null: the last name has no dot
  };
  const Row rows[] = {
      {"SETUP.EXE", "EXE"}, {"C:\\GAMES\\RUN.BAT", "BAT"}, {"c:x.com", "com"}, {"..\\dir/prog.exe", "exe"},
      {"X.", ""},           {"C:\\DIR.X\\PROG", nullptr}, {"..\\x", nullptr},  {"C:", nullptr},
  };
  // The leading dot keeps an empty extension apart from none: "X." shows as "." and "C:" as "no
  // dot".
  auto shown = [](std::optional<std::string_view> ext) { return ext ? "." + std::string(*ext) : "no dot"; };
  for (const Row& r : rows) {
    // The null check comes first because a string_view must not be built from a null pointer.
    const auto expected = r.extension ? std::optional<std::string_view>(r.extension) : std::nullopt;
    EXPECT_EQ(shown(dos::extension(r.path)), shown(expected)) << r.path;
  }
}

TEST(DosNames, StoredName) {
  struct Row {
    const char* written;
    const char* stored;
  };
  // An empty result means the name has no DOS form. Overlong parts are cut, not refused, and a
  // trailing dot is dropped, though is_dos_name rejects both.
  const Row rows[] = {
      {"readme.txt", "README.TXT"}, {"LongFileName.Text", "LONGFILE.TEX"}, {"a.", "A"},
      {"x", "X"},                   {"A.B.C", ""},                         {".X", ""},
      {"bad*name", ""},             {"a b", ""},                           {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(dos::dos_name(r.written), r.stored) << r.written;
}

}  // namespace
