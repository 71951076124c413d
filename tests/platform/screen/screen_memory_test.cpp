// The screen on the in-memory backend: the grid, the code page table, BIOS
// keys, the event queue, the conio face and the DOS console.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/screen/conio.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"
#include "screen_picture.h"

namespace {

using screen::key_code;

// Gives each test a newly attached memory backend and detaches it afterwards. The screen holds the
// backend and mem only points at it, so a test that attaches again must also reassign mem before
// it pushes events or reads counters.
class ScreenMemory : public ::testing::Test {
 protected:
  void SetUp() override { mem = &screen::attach_memory(); }
  void TearDown() override { screen::detach(); }
  screen::MemoryBackend* mem = nullptr;
};

std::string blank_row() { return std::string(screen::kColumns, ' '); }

TEST(ScreenCp437, GlyphsOfTheInterestingRanges) {
  struct Row {
    uint8_t byte;
    char32_t code;
  };
  const Row rows[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
      {0x10, U'►'}, {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'},
      {0x1E, U'▲'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x5C, U'\\'}, {0x7E, U'~'},
      {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9B, U'¢'}, {0xA8, U'¿'}, {0xB0, U'░'}, {0xB3, U'│'},
      {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'},
      {0xCD, U'═'}, {0xCE, U'╬'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xDF, U'▀'}, {0xE0, U'α'},
      {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(screen::cp437_to_unicode(r.byte), r.code) << "byte 0x" << std::hex << int(r.byte);
  }
}

TEST(ScreenCp437, EveryByteShowsItsOwnPrintableCharacter) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 shows the same blank as 0x20 and would fail the check for shared
  // characters.
  for (int b = 1; b < 256; ++b) {
    char32_t c = screen::cp437_to_unicode(static_cast<uint8_t>(b));
    // Covers the C0 codes, DEL and the C1 codes up to U+009F. Byte 0xFF shows U+00A0, one past
    // that range, so it passes and also stays distinct from the plain space.
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    EXPECT_FALSE(control) << "byte 0x" << std::hex << b << " shows a control character";
    EXPECT_TRUE(seen.insert(c).second) << "byte 0x" << std::hex << b << " shares its character";
  }
}

TEST(ScreenCp437, TypedCharactersMapBack) {
  for (int b = 0x20; b < 0x100; ++b) {
    // 0x7F shows the glyph U+2302, which counts as no typed text and gives -1 below, so it can't
    // make the round trip.
    if (b == 0x7F) continue;
    EXPECT_EQ(screen::unicode_to_cp437(screen::cp437_to_unicode(static_cast<uint8_t>(b))), b)
        << "byte 0x" << std::hex << b;
  }
  // Control codes, the glyphs of control codes and characters outside the
  // code page are not typed text.
  for (char32_t c : {U'\t', U'\x7F', U'☺', U'⌂', U'中', U'€'})
    EXPECT_EQ(screen::unicode_to_cp437(c), -1) << "U+" << std::hex << int(c);
}

TEST_F(ScreenMemory, AttachStartsBlankAndDrawingIsClipped) {
  screen::put(3, 2, 'X', 0x1E);
  // mem still has the address from SetUp after this call, so the rest of the test reads the grid
  // through the screen functions alone.
  screen::attach_memory();  // a new screen forgets the old grid
  for (int y = 0; y < screen::kRows; ++y) {
    ASSERT_EQ(screen::row_text(y), blank_row()) << "row " << y;
    for (int x = 0; x < screen::kColumns; ++x) ASSERT_EQ(screen::attr_at(x, y), 0x07) << x << "," << y;
  }
  // Columns 77 to 79 take A, B and C, and D, E and F are dropped rather than wrapped. In the next
  // call x and y fall on columns -2 and -1, so Z is the first to show, at column 0.
  screen::write(77, 0, "ABCDEF", 0x4E);  // runs off the right edge
  screen::write(-2, 1, "xyZW", 0x1F);    // starts left of it
  screen::put(80, 0, '!', 0x70);
  screen::put(0, 25, '!', 0x70);
  screen::put(-1, -1, '!', 0x70);
  // Of the 5 by 5 block only columns 78 and 79 in rows 23 and 24 lie on the grid, so four cells
  // change.
  screen::fill(78, 23, 5, 5, 0xB1, 0x2F);  // past the bottom right corner
  EXPECT_EQ(screen::text_at(76, 0, 4), " ABC");
  EXPECT_EQ(screen::attr_at(79, 0), 0x4E);
  EXPECT_EQ(screen::text_at(0, 1, 3), "ZW ");
  EXPECT_EQ(screen::attr_at(0, 1), 0x1F);
  EXPECT_EQ(screen::text_at(77, 23, 3), " \xB1\xB1");
  EXPECT_EQ(screen::text_at(77, 24, 3), " \xB1\xB1");
  EXPECT_EQ(screen::get(79, 24), (screen::Cell{0xB1, 0x2F}));
  EXPECT_EQ(screen::text_at(78, 22, 2), "  ");
  // Reading outside the grid gives nothing and blank cells.
  EXPECT_EQ(screen::text_at(78, 0, 5), "BC");
  EXPECT_EQ(screen::text_at(0, 30, 5), "");
  EXPECT_EQ(screen::get(-1, 0), screen::Cell{});
  EXPECT_EQ(screen::row_text(1).size(), 80u);
}

TEST_F(ScreenMemory, FlushAndWaitsPresentTheGrid) {
  EXPECT_EQ(mem->presents(), 0);
  screen::flush();
  EXPECT_EQ(mem->presents(), 1);
  screen::Event e;
  // Even a poll with timeout 0 presents the grid first, which raises the count from 1 to 2.
  EXPECT_FALSE(screen::next_event(e, 0));  // a poll of the empty queue is no fault
  EXPECT_EQ(mem->presents(), 2);
  screen::beep();
  screen::beep();
  EXPECT_EQ(mem->beeps(), 2);
  EXPECT_EQ(screen::backend(), mem);
  auto back = screen::detach();
  EXPECT_EQ(back.get(), mem);
  EXPECT_FALSE(screen::attached());
  EXPECT_FALSE(screen::next_event(e, -1));  // no backend: nothing to wait on
  // With nothing attached a flush does nothing, so the count stays at 2. The count is read through
  // mem while back still holds the detached backend.
  screen::flush();
  EXPECT_EQ(mem->presents(), 2);
  // Attaches again so that TearDown has a screen to detach and mem no longer points at the backend
  // that goes away with back.
  mem = &screen::attach_memory();
}

TEST(ScreenKeys, CharactersGiveTheirBiosKeystrokes) {
  struct Row {
    char c;
    uint8_t ascii, scan;
  };
  // The scan code belongs to the physical key, so '1' and '!' share 0x02. Line feed reads as Enter
  // (13), and 127 as Backspace (8). Control codes take their letter's key: 1 has the 0x1E of A.
  // Byte 0x82 has no key of its own and gets scan code 0.
  const Row rows[] = {
      {'a', 'a', 0x1E}, {'A', 'A', 0x1E}, {'q', 'q', 0x10}, {'m', 'm', 0x32}, {'Z', 'Z', 0x2C},
      {'1', '1', 0x02}, {'0', '0', 0x0B}, {'!', '!', 0x02}, {')', ')', 0x0B}, {'-', '-', 0x0C},
      {'=', '=', 0x0D}, {'[', '[', 0x1A}, {';', ';', 0x27}, {'\'', '\'', 0x28}, {'`', '`', 0x29},
      {'\\', '\\', 0x2B}, {',', ',', 0x33}, {'.', '.', 0x34}, {'/', '/', 0x35}, {'?', '?', 0x35},
      {' ', ' ', 0x39}, {'\r', 13, 0x1C}, {'\n', 13, 0x1C}, {'\t', 9, 0x0F}, {27, 27, 0x01},
      {8, 8, 0x0E}, {127, 8, 0x0E}, {1, 1, 0x1E}, {26, 26, 0x2C}, {'\x82', 0x82, 0},
  };
  for (const Row& r : rows) {
    // Where char is signed, '\x82' arrives as a negative number. The expected key has ASCII 0x82
    // and scan code 0, so sign bits must not spread into the scan half.
    EXPECT_EQ(screen::char_key(r.c), key_code(r.ascii, r.scan)) << "character " << int(r.c);
  }
  EXPECT_EQ(screen::char_key('\r'), screen::KEY_ENTER);
  EXPECT_EQ(screen::char_key(27), screen::KEY_ESC);
}

TEST(ScreenKeys, AltLettersGoBothWays) {
  std::set<uint8_t> scans;
  for (char c = 'a'; c <= 'z'; ++c) {
    uint8_t scan = screen::letter_scan(c);
    EXPECT_EQ(screen::letter_scan(static_cast<char>(c - 'a' + 'A')), scan) << c;
    EXPECT_TRUE(scans.insert(scan).second) << c << " shares a scan code";
    EXPECT_EQ(screen::alt_key(c), key_code(0, scan)) << c;
    EXPECT_EQ(screen::alt_letter(screen::alt_key(c)), c) << c;
  }
  EXPECT_EQ(screen::alt_key('o'), key_code(0, 0x18));
  // An Alt letter needs both ASCII 0 and a letter's scan code. key_code('a', 0x1E) has the scan
  // code of A but a character too, so it is a plain 'a', and Up has ASCII 0 but no letter's scan
  // code.
  for (int key : {screen::KEY_UP, screen::KEY_F1, key_code('a', 0x1E), key_code(0, 0), screen::KEY_SHIFT_TAB})
    EXPECT_EQ(screen::alt_letter(key), 0) << std::hex << key;
  EXPECT_EQ(screen::letter_scan('1'), 0);
}

TEST_F(ScreenMemory, QueueDeliversKeysMouseAndResizeInOrder) {
  mem->push_keys("Hi\r");
  mem->push_key(screen::KEY_DOWN);
  mem->push_mouse(screen::MouseAction::double_click, 10, 4);
  mem->push_resize();
  // Three keys from the string, one pushed key, one mouse event and one resize make six.
  EXPECT_EQ(mem->pending(), 6u);
  const int keys[] = {key_code('H', 0x23), key_code('i', 0x17), screen::KEY_ENTER, screen::KEY_DOWN};
  screen::Event e;
  for (int key : keys) {
    // The endless wait returns at once because an event is queued. On an empty queue it would
    // reach the default handler, which aborts.
    ASSERT_TRUE(screen::next_event(e, -1));
    EXPECT_EQ(e.type, screen::Event::Type::key);
    EXPECT_EQ(e.key, key);
  }
  ASSERT_TRUE(screen::next_event(e, 100));
  ASSERT_EQ(e.type, screen::Event::Type::mouse);
  EXPECT_EQ(e.mouse.action, screen::MouseAction::double_click);
  EXPECT_EQ(e.mouse.x, 10);
  EXPECT_EQ(e.mouse.y, 4);
  EXPECT_EQ(e.mouse.button, 1);
  ASSERT_TRUE(screen::next_event(e, 0));
  EXPECT_EQ(e.type, screen::Event::Type::resize);
  EXPECT_EQ(mem->pending(), 0u);
}

TEST_F(ScreenMemory, WaitOnEmptyQueueCallsTheHandler) {
  int calls = 0;
  mem->set_empty_queue_handler([&] { ++calls; });
  screen::Event e;
  EXPECT_FALSE(screen::next_event(e, 0));
  EXPECT_EQ(calls, 0) << "a poll is not a wait";
  EXPECT_FALSE(screen::next_event(e, -1));
  EXPECT_FALSE(screen::next_event(e, 50));
  // Both the endless wait and the timed one called the handler once. As it queued nothing, each
  // wait returned false instead of trying again.
  EXPECT_EQ(calls, 2);
  // A handler may feed the queue; the wait then gets what it queued.
  mem->set_empty_queue_handler([&] { mem->push_key(screen::KEY_ESC); });
  ASSERT_TRUE(screen::next_event(e, -1));
  EXPECT_EQ(e.key, screen::KEY_ESC);
}

TEST(ScreenMemoryDeathTest, WaitOnEmptyQueueAbortsByDefault) {
  // In this style gtest runs the test again in a fresh child process. The attach and the abort
  // both happen there, so the parent has no screen to detach and the fixture isn't needed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        screen::attach_memory();
        screen::Event e;
        screen::next_event(e, -1);
      },
      "memory backend: wait on an empty event queue");
}

TEST_F(ScreenMemory, ConioWritesAtTheCursorInTheCurrentAttribute) {
  conio::textattr(0x1E);
  // conio counts from 1 and the screen functions from 0, so column 5, row 3 is the cell (4, 2)
  // checked below.
  conio::gotoxy(5, 3);
  EXPECT_EQ(conio::wherex(), 5);
  EXPECT_EQ(conio::wherey(), 3);
  conio::cputs("Setup");
  EXPECT_EQ(screen::text_at(4, 2, 5), "Setup");
  EXPECT_EQ(screen::attr_at(4, 2), 0x1E);
  EXPECT_EQ(screen::attr_at(3, 2), 0x07);
  EXPECT_EQ(conio::wherex(), 10);
  // Replaces the low nibble only: 0x1E becomes 0x1D.
  conio::textcolor(13);  // keeps the blue background
  EXPECT_EQ(conio::current_attr(), 0x1D);
  conio::putch('\xCD');
  EXPECT_EQ(screen::get(9, 2), (screen::Cell{0xCD, 0x1D}));
  conio::textattr(0x4E);
  conio::textcolor(0xFE);  // only the foreground nibble counts
  EXPECT_EQ(conio::current_attr(), 0x4E);
  // Off-screen positions are ignored.
  conio::gotoxy(0, 1);
  conio::gotoxy(81, 1);
  conio::gotoxy(1, 26);
  EXPECT_EQ(conio::wherex(), 11);
  EXPECT_EQ(conio::wherey(), 3);
  conio::gotoxy(80, 25);
  EXPECT_EQ(screen::cursor_x(), 79);
  EXPECT_EQ(screen::cursor_y(), 24);
}

TEST_F(ScreenMemory, ConioMovesWrapsAndScrolls) {
  conio::textattr(0x1E);
  conio::gotoxy(78, 1);
  // a, b and c fill columns 78 to 80 of row 1. The cursor then moves to row 2, where d takes
  // column 1 and leaves it at column 2.
  conio::cputs("abcd");  // wraps at column 80
  EXPECT_EQ(screen::text_at(77, 0, 3), "abc");
  EXPECT_EQ(screen::text_at(0, 1, 2), "d ");
  EXPECT_EQ(conio::wherex(), 2);
  EXPECT_EQ(conio::wherey(), 2);
  // X overwrites the d in column 1 and the cursor stands in column 2. The line feed goes down to
  // row 3 in that column, so Y lands there with a blank before it.
  conio::cputs("\rX\nY");  // carriage return to column 1, line feed keeps the column
  EXPECT_EQ(screen::text_at(0, 1, 3), "X  ");
  EXPECT_EQ(screen::text_at(0, 2, 3), " Y ");
  // Backspace moves without erasing. From column 3 two steps lead to column 1, where Z replaces
  // the blank and Y stays.
  conio::cputs("\b\bZ");
  EXPECT_EQ(screen::text_at(0, 2, 3), "ZY ");
  conio::putch('\a');
  EXPECT_EQ(mem->beeps(), 1);
  // The last cell of the screen scrolls everything up one row.
  conio::gotoxy(80, 25);
  // The scroll comes as soon as the cell is written, so '!' ends up one row higher, at row 23
  // counted from 0. The new bottom row takes the current attribute, 0x1E, not the default.
  conio::putch('!');
  EXPECT_EQ(screen::text_at(0, 0, 3), "X  ");
  EXPECT_EQ(screen::get(79, 23), (screen::Cell{'!', 0x1E}));
  EXPECT_EQ(screen::row_text(24), blank_row());
  EXPECT_EQ(screen::attr_at(0, 24), 0x1E);
  EXPECT_EQ(conio::wherex(), 1);
  EXPECT_EQ(conio::wherey(), 25);
}

TEST_F(ScreenMemory, ConioClearsRowsAndScreen) {
  screen::fill(0, 0, 80, 25, '#', 0x07);
  conio::textattr(0x1E);
  conio::gotoxy(70, 4);
  // Clears columns 70 to 80 in the current attribute, which leaves 69 marks in that row. The
  // expected picture leaves out the blanks that end a row.
  conio::clreol();
  EXPECT_EQ(screen_rows(2, 4), R"(
################################################################################
#####################################################################
################################################################################
)");
  EXPECT_EQ(screen::attr_at(69, 3), 0x1E);
  EXPECT_EQ(screen::attr_at(68, 3), 0x07);
  EXPECT_EQ(conio::wherex(), 70) << "clreol leaves the cursor";
  conio::textattr(0x4E);
  conio::clrscr();
  for (int y = 0; y < 25; ++y) {
    EXPECT_EQ(screen::row_text(y), blank_row()) << y;
    EXPECT_EQ(screen::attr_at(40, y), 0x4E) << y;
  }
  EXPECT_EQ(conio::wherex(), 1);
  EXPECT_EQ(conio::wherey(), 1);
  conio::hide_cursor();
  EXPECT_FALSE(screen::cursor_visible());
  conio::show_cursor();
  EXPECT_TRUE(screen::cursor_visible());
}

TEST_F(ScreenMemory, GetchGivesExtendedKeysAsZeroThenScan) {
  mem->push_key(screen::KEY_UP);
  mem->push_mouse(screen::MouseAction::press, 1, 1);  // not a key: passed over
  mem->push_keys("a\r");
  mem->push_key(screen::KEY_ESC);
  mem->push_key(screen::alt_key('x'));
  mem->push_key(screen::KEY_DOWN);
  // Six keys take nine reads, since a key with ASCII 0 needs two: Up gives 0 and then its scan
  // code 72 on the next call. Enter and Esc have an ASCII code and take one read each.
  const int expected[] = {0, 72, 'a', 13, 27, 0, 0x2D, 0, 80};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(conio::getch(), expected[i]) << "read " << i;
  EXPECT_GE(mem->presents(), 1) << "getch shows the screen before it waits";
  // When no key can come any more, getch reads Esc so that a prompt ends.
  mem->set_empty_queue_handler([] {});
  // The queue is empty by now, and the handler that does nothing replaces the default one, which
  // would abort here.
  EXPECT_EQ(conio::getch(), 27);
}

TEST_F(ScreenMemory, NewScreenResetsConio) {
  conio::textattr(0x1E);
  mem->push_key(screen::KEY_UP);
  // Reads only the first half of Up, so scan code 72 is still owed. Unless the new screen drops
  // it, the next read would give 72 instead of 'k'.
  EXPECT_EQ(conio::getch(), 0);
  mem = &screen::attach_memory();
  EXPECT_EQ(conio::current_attr(), 0x07);
  mem->push_keys("k");
  EXPECT_EQ(conio::getch(), 'k') << "the old pending scan code is gone";
}

TEST_F(ScreenMemory, ConsoleWritesLikeDosOverTheWindows) {
  screen::fill(0, 0, 80, 25, 0xB0, 0x1E);
  screen::set_cursor(40, 10);
  // The console keeps its own position, which starts at the top left whatever set_cursor says. The
  // tab after A fills columns 1 to 7, so B lands in column 8 and 0x82 in column 9.
  screen::console_write("C:\\>dir\r\nA\tB\x82");
  EXPECT_EQ(screen::text_at(0, 0, 8), "C:\\>dir\xB0");
  EXPECT_EQ(screen::attr_at(0, 0), 0x07);
  EXPECT_EQ(screen::attr_at(7, 0), 0x1E);
  // A tab writes blanks to the next multiple of 8.
  EXPECT_EQ(screen::text_at(0, 1, 11), "A       B\x82\xB0");
  EXPECT_EQ(screen::attr_at(4, 1), 0x07);
  EXPECT_EQ(screen::cursor_x(), 40) << "the screen cursor is the windows' own";
  // Two steps back from column 10 put x and y over B and 0x82. The carriage return puts # over A,
  // and two line feeds from column 1 lead to row 3, where the star is written.
  screen::console_write("\b\bxy\r#\n\n*");
  EXPECT_EQ(screen::text_at(0, 1, 11), "#       xy\xB0");
  EXPECT_EQ(screen::text_at(0, 3, 3), "\xB0*\xB0") << "a line feed keeps the column";
}

TEST_F(ScreenMemory, ConsoleWrapsAndScrollsTheWholeGrid) {
  screen::write(0, 1, "second", 0x1E);
  // After 80 characters the position is already the start of row 1, so the x that follows replaces
  // the s of "second".
  screen::console_write(std::string(80, '='));  // the 80th column moves to the next row at once
  screen::console_write("x");
  EXPECT_EQ(screen::text_at(0, 1, 6), "xecond");
  screen::console_write("\b\b\b");  // never back past the start of the row
  screen::console_write("y");
  EXPECT_EQ(screen::text_at(0, 1, 6), "yecond");
  // From row 1, 23 line feeds reach the bottom row 24 and the last one scrolls by one. Row 1
  // becomes row 0 with its attributes, and the new bottom row gets 0x07.
  screen::console_write(std::string(24, '\n'));  // the last one goes past the bottom row
  EXPECT_EQ(screen::text_at(0, 0, 6), "yecond");
  EXPECT_EQ(screen::attr_at(1, 0), 0x1E);
  EXPECT_EQ(screen::row_text(24), blank_row());
  EXPECT_EQ(screen::attr_at(0, 24), 0x07);
  screen::console_write("\rend\r\n");
  EXPECT_EQ(screen::text_at(0, 23, 3), "end");
  EXPECT_EQ(screen::row_text(24), blank_row());
}

TEST_F(ScreenMemory, ConsoleCursorStartsAtTheTopLeftOfEachScreen) {
  screen::console_write("one\r\ntwo");
  mem = &screen::attach_memory();
  // The first screen left its console position at column 3 of row 1. If that carried over, the
  // mark would miss the top left cell.
  screen::console_write("!");
  EXPECT_EQ(screen::text_at(0, 0, 2), "! ");
}

}  // namespace
