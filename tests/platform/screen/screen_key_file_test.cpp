// Key files: what each line reads as, the faults that name their line and
// column, and the labels that recordings and transcripts write, which must
// read back as the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/key_file.h"
#include "platform/screen/keys.h"

namespace {

using namespace screen;

std::vector<int> typed(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(char_key(c));
  return keys;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KeyFile, LinesReadAsKeys) {
  struct Row {
    const char* text;
    std::vector<int> keys;
  };
  const Row rows[] = {
      {"", {}},
      {"# only a comment\n\n   \n", {}},
      {"Enter\nEsc\nTab\nShift-Tab\n", {KEY_ENTER, KEY_ESC, KEY_TAB, KEY_SHIFT_TAB}},
      {"Up\nDown\nLeft\nRight\nHome\nEnd\nPgUp\nPgDn\nIns\nDel\nBackspace\n",
       {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_PGUP, KEY_PGDN, KEY_INS, KEY_DEL,
        KEY_BACKSPACE}},
      {"F1\nF10\nF11\nF12", {KEY_F1, KEY_F10, KEY_F11, KEY_F12}},
      {"F2\nF9", {key_code(0, scan_f2), key_code(0, scan_f9)}},
      // Names in any case; blanks around them and a comment after them.
      {"  enter  \n\tESC # cancels\nshift-tab#no blank needed\n", {KEY_ENTER, KEY_ESC, KEY_SHIFT_TAB}},
      {"Alt-O\nalt-x\n", {alt_key('o'), alt_key('x')}},
      // Ctrl with a letter types its control code; Ctrl-M is Enter, as a terminal gives it.
      {"Ctrl-A\nCtrl-z\nCtrl-M\nCtrl-H\n", {char_key('\x01'), char_key('\x1A'), KEY_ENTER, KEY_BACKSPACE}},
      {"\"C:\\GAMES\"\n", typed("C:\\GAMES")},
      {"\" two  spaces \"", typed(" two  spaces ")},
      // A text runs to the quote that ends its line, comment or not.
      {"\"say \"hi\"\"\n", typed("say \"hi\"")},
      {"\"\"\"\n", typed("\"")},
      {"\"a\" # the letter a \"quoted\"\n", typed("a")},
      {"\"#\"\n", typed("#")},
      // UTF-8 of code page 437: e acute is 0x82, the block 0xDB.
      {"\"\xC3\xA9\xE2\x96\x88\"", {char_key('\x82'), char_key('\xDB')}},
      // Windows line ends and a byte order mark.
      {"\xEF\xBB\xBFUp\r\n\"ab\"\r\nDown\r\n", concat(concat({KEY_UP}, typed("ab")), {KEY_DOWN})},
  };
  for (const Row& row : rows) {
    std::vector<int> keys;
    KeyFileError error;
    EXPECT_TRUE(read_key_file(row.text, keys, error)) << row.text << ": " << error.message;
    EXPECT_EQ(keys, row.keys) << row.text;
  }
}

TEST(KeyFile, AFaultNamesItsLineAndColumn) {
  struct Row {
    const char* text;
    int line, column;
    const char* message;
  };
  const Row rows[] = {
      {"Enter\nEntr\n", 2, 1, "unknown key 'Entr'"},
      {"Enter\n\n  Alt-1\n", 3, 3, "unknown key 'Alt-1'"},
      {"Ctrl-\n", 1, 1, "unknown key 'Ctrl-'"},
      {"F13", 1, 1, "unknown key 'F13'"},
      {"Enter Esc\n", 1, 7, "only a comment may follow a key"},
      {"# fine\n\"abc\n", 2, 1, "a text needs a closing '\"' at the end of its line"},
      {"\"abc\" Enter\n", 1, 1, "a text needs a closing '\"' at the end of its line"},
      {"\"\"\n", 1, 1, "an empty text types no key"},
      {"\"a\tb\"\n", 1, 3, "a control character in a text: write it as a key name"},
      {"\"\xE2\x98\x83\"\n", 1, 2, "the character U+2603 is not in code page 437"},
      {"Up\r\n\"\xFF\"\r\n", 2, 2, "bytes that are not UTF-8"},
      {"\"\xC0\xAF\"", 1, 2, "bytes that are not UTF-8"},  // an overlong slash
  };
  for (const Row& row : rows) {
    std::vector<int> keys;
    KeyFileError error;
    ASSERT_FALSE(read_key_file(row.text, keys, error)) << row.text;
    EXPECT_EQ(error.line, row.line) << row.text;
    EXPECT_EQ(error.column, row.column) << row.text;
    EXPECT_EQ(error.message, row.message) << row.text;
  }
}

// Every key that gets a label reads back from it as the same key: the
// named keys, Alt and Ctrl with every letter, and every character a key
// types. Those without a label are the keys no terminal gives.
TEST(KeyFile, EveryLabelReadsBackAsItsKey) {
  std::vector<int> candidates = {KEY_ENTER, KEY_ESC,  KEY_TAB,  KEY_SHIFT_TAB, KEY_UP,  KEY_DOWN, KEY_LEFT,
                                 KEY_RIGHT, KEY_HOME, KEY_END,  KEY_PGUP,      KEY_PGDN, KEY_INS, KEY_DEL,
                                 KEY_BACKSPACE, KEY_F11, KEY_F12};
  for (int f = scan_f1; f <= scan_f10; ++f) candidates.push_back(key_code(0, static_cast<uint8_t>(f)));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    candidates.push_back(alt_key(letter));
    candidates.push_back(char_key(static_cast<char>(letter - 'a' + 1)));
  }
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c != 0x7F) candidates.push_back(char_key(static_cast<char>(c)));
  for (int key : candidates) {
    const std::string label = key_label(key);
    ASSERT_FALSE(label.empty()) << std::hex << key;
    std::vector<int> keys;
    KeyFileError error;
    ASSERT_TRUE(read_key_file(label + "\n", keys, error)) << label << ": " << error.message;
    EXPECT_EQ(keys, std::vector<int>{key}) << label;
  }
  EXPECT_EQ(key_label(key_code(28, 0)), "");  // Ctrl-backslash: no name
  EXPECT_EQ(key_label(key_code(0, 0x78)), "");  // Alt-1 of the BIOS
  EXPECT_EQ(key_label(KEY_ENTER), "Enter");
  EXPECT_EQ(key_label(alt_key('o')), "Alt-O");
  EXPECT_EQ(key_label(char_key('\x15')), "Ctrl-U");
  EXPECT_EQ(key_label(char_key('a')), "\"a\"");
  EXPECT_EQ(key_label(char_key('\x82')), "\"\xC3\xA9\"");
}

}  // namespace
