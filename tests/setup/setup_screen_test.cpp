// The screen layer: keys, frames, centred texts, the menus and the error box.
#include <string>
#include <vector>

#include "platform/screen/conio.h"
#include "setup/devices.h"
#include "setup/screen_layer.h"
#include "setup_fixture.h"

namespace {

using setup::RowList;
using screen::KEY_DOWN;
using screen::KEY_ENTER;
using screen::KEY_ESC;
using screen::KEY_UP;

// Drives the drawing and menu calls directly, without a whole run of setup. A call that waits for
// a key has its checks queued with at_wait beforehand; the others are checked once they return.
class SetupScreenTest : public SetupTest {
 protected:
  // A blue screen full of dots, so that what a call leaves alone shows.
  void SetUp() override {
    SetupTest::SetUp();
    dots();
  }
  static void dots() {
    // Sets the current attribute too, so a colour left by an earlier case cannot colour what the
    // next call draws. The loop gives columns and rows from 1, but screen::write counts from 0.
    conio::textattr(setup::kNormalAttr);
    for (int r = 1; r <= 25; ++r) screen::write(0, r - 1, std::string(80, '.'), setup::kNormalAttr);
  }
};

// Extended keys are lifted above the 8-bit characters so that the two cannot be confused: Up has
// scan code 72 and gives 72 + 255 = 327, while 'H', which is also 72, stays 72. Queuing all the
// keys before reading any shows that they come back in order.
TEST_F(SetupScreenTest, ReadKeyGivesUpperCaseAndExtendedKeysAsScanPlus255) {
  struct Case {
    int key;
    int expected;
  } cases[] = {
      {screen::char_key('a'), 'A'}, {screen::char_key('z'), 'Z'}, {screen::char_key('Q'), 'Q'},
      {screen::char_key('7'), '7'}, {KEY_ENTER, 13},           {KEY_ESC, 27},
      {screen::KEY_TAB, 9},         {KEY_UP, 327},             {KEY_DOWN, 335},
      {screen::KEY_PGUP, 328},      {screen::KEY_F1, 314},     {screen::KEY_DEL, 338},
  };
  for (const Case& c : cases) press({c.key});
  for (const Case& c : cases) EXPECT_EQ(setup::read_key(), c.expected) << "key 0x" << std::hex << c.key;
}

TEST_F(SetupScreenTest, FrameLeavesItsInsideAndEndsInYellow) {
  // White is set first so that the yellow found afterwards must come from draw_frame. The
  // arguments that follow are left, right, top and bottom, edges included.
  conio::textcolor(setup::white);
  setup::draw_frame(10, 20, 5, 9, setup::light_magenta);
  EXPECT_EQ(conio::current_attr(), 0x1E);

  EXPECT_EQ(picture(9, 4, 13, 7), R"(
.............
.╔═════════╗.
.║.........║.
.║.........║.
.║.........║.
.╚═════════╝.
.............
)");
  // Rows 6 to 8 are the ones between the top edge on 5 and the bottom edge on 9. Light magenta is
  // 13, so on blue the attribute is 0x1D.
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(attr_at(10, r), 0x1D) << "row " << r;
    EXPECT_EQ(attr_at(20, r), 0x1D) << "row " << r;
  }
  EXPECT_EQ(attr_at(15, 5), 0x1D);
  EXPECT_EQ(row(4), std::string(80, '.'));
  EXPECT_EQ(row(10), std::string(80, '.'));
}

// The start column is (80 - length) / 2, rounded down: 39 for two characters, 38 for three, 29 for
// the 22 of the title. Only the text's own cells may change, so the dots on both sides are
// compared as well.
TEST_F(SetupScreenTest, CentredTextStandsAtEightyLessItsLengthHalved) {
  struct Case {
    std::string text;
    int column;
  } cases[] = {{"ab", 39}, {"abc", 38}, {"Miralune Setup Program", 29}, {std::string(78, 'w'), 1}};
  for (const Case& c : cases) {
    dots();
    setup::print_centred(7, c.text);
    // This is the first column after the text. For "ab" it is 41, which leaves 81 - 41 = 40 dots
    // up to column 80.
    const int end = c.column + static_cast<int>(c.text.size());
    EXPECT_EQ(row(7), std::string(static_cast<size_t>(c.column - 1), '.') + c.text +
                          std::string(static_cast<size_t>(81 - end), '.'))
        << c.text;
  }
}

// The 22 characters take columns 29 to 50 and the frame stands on 27 and 52. Columns 28 and 51
// between them are skipped, not blanked, which is why dots show there. The text takes the current
// colour, here white, and the frame the colour passed in; yellow is current again at the end.
TEST_F(SetupScreenTest, FramedTextHasOneBlankColumnEachSide) {
  conio::textcolor(setup::white);
  setup::print_framed_centred(3, "Miralune Setup Program", setup::cyan);
  EXPECT_EQ(picture(26, 2, 28, 3), R"(
.╔════════════════════════╗.
.║.Miralune Setup Program.║.
.╚════════════════════════╝.
)");
  EXPECT_EQ(attr_at(29, 3), 0x1F);
  EXPECT_EQ(attr_at(27, 2), 0x13);
  EXPECT_EQ(attr_at(52, 4), 0x13);
  EXPECT_EQ(conio::current_attr(), 0x1E);
}

TEST_F(SetupScreenTest, ClearRowsBlanksWholeRowsInTheCurrentAttribute) {
  conio::textattr(0x1E);
  // Both ends are included: rows 3, 4 and 5 go blank, while 2 and 6 keep their dots.
  setup::clear_rows(3, 5);
  EXPECT_EQ(rows(2, 6), R"(
................................................................................



................................................................................
)");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(attr_at(1, r), 0x1E);
    EXPECT_EQ(attr_at(80, r), 0x1E);
  }
}

// The menus as they stand on the dotted screen, with the dots around their
// frames: the sound-effects menu from its first row and scrolled, and the
// music and final menus, which fit.
const char* const kSoundEffectsFromRow0 = R"(
.............................
.╔═════════════════════════╗.
.║ No Sound Effects        ║.
.║ PC Speaker              ║.
.║ Adlib Music Card        ║.
.║ Adlib Gold              ║.
.║ Sound Blaster           ║.
.║ Sound Blaster Pro       ║.
.║ Talix Parlette          ║.
.║ Talix Kestrone          ║.
.║ Talix Brennor II        ║.
.║ Lantastic Voice Adapter ║.
.║ Echo II                 ║.
.╚════════ ↓ more ↓ ═══════╝.
.............................
)";
// Eleven of the seventeen entries fit, here 1 to 11. An edge carries its marker only when entries
// are hidden on that side, so one step down from the top brings up both.
const char* const kSoundEffectsFromRow1 = R"(
.............................
.╔════════ ↑ more ↑ ═══════╗.
.║ PC Speaker              ║.
.║ Adlib Music Card        ║.
.║ Adlib Gold              ║.
.║ Sound Blaster           ║.
.║ Sound Blaster Pro       ║.
.║ Talix Parlette          ║.
.║ Talix Kestrone          ║.
.║ Talix Brennor II        ║.
.║ Lantastic Voice Adapter ║.
.║ Echo II                 ║.
.║ Sound Source            ║.
.╚════════ ↓ more ↓ ═══════╝.
.............................
)";
// Entries 3 to 13 show. This is the window for opening on entry 8, which then has five entries
// above it and five below.
const char* const kSoundEffectsFromRow3 = R"(
.............................
.╔════════ ↑ more ↑ ═══════╗.
.║ Adlib Gold              ║.
.║ Sound Blaster           ║.
.║ Sound Blaster Pro       ║.
.║ Talix Parlette          ║.
.║ Talix Kestrone          ║.
.║ Talix Brennor II        ║.
.║ Lantastic Voice Adapter ║.
.║ Echo II                 ║.
.║ Sound Source            ║.
.║ Digispeech              ║.
.║ Tandy EX/TX/SX/HX       ║.
.╚════════ ↓ more ↓ ═══════╝.
.............................
)";
// This is the furthest the list scrolls: entries 6 to 16 fill the eleven rows, and the bottom edge
// loses its marker.
const char* const kSoundEffectsFromRow6 = R"(
.............................
.╔════════ ↑ more ↑ ═══════╗.
.║ Talix Parlette          ║.
.║ Talix Kestrone          ║.
.║ Talix Brennor II        ║.
.║ Lantastic Voice Adapter ║.
.║ Echo II                 ║.
.║ Sound Source            ║.
.║ Digispeech              ║.
.║ Tandy EX/TX/SX/HX       ║.
.║ Tandy SL/TL             ║.
.║ IBM PCjr                ║.
.║ ProAudio Spectrum       ║.
.╚═════════════════════════╝.
.............................
)";
// The eleven entries fill the window exactly, so neither marker shows. The frame is as wide as
// that of the sound-effects menu, although the longest row here is one character shorter.
const char* const kMusic = R"(
.............................
.╔═════════════════════════╗.
.║ No Music                ║.
.║ PC Speaker              ║.
.║ Adlib Music Card        ║.
.║ Adlib Gold              ║.
.║ Sound Blaster           ║.
.║ Sound Blaster Pro       ║.
.║ Roland MT-32 or LAPC-1  ║.
.║ Tandy EX/TX/SX/HX       ║.
.║ Tandy SL/TL             ║.
.║ IBM PCjr                ║.
.║ ProAudio Spectrum       ║.
.╚═════════════════════════╝.
.............................
)";
// The 29 characters of a row, a blank on each side and the two edges make 33 columns, which centre
// on 23 to 55.
const char* const kFinal = R"(
...................................
.╔═══════════════════════════════╗.
.║ Save - Use the selected setup ║.
.║ Cancel - Do not use the setup ║.
.║ Revise - Re-run setup program ║.
.╚═══════════════════════════════╝.
...................................
)";

// Columns and rows count from 1 on the screen. top is the row of the first entry shown, so the
// frame begins one row above it; highlight_row is a screen row too, not an index into rows.
struct Layout {
  const char* name;
  RowList rows;
  int top;
  int initial;
  int frame_left, frame_right, frame_top, frame_bottom;
  const char* shown;  // the frame with the dots around it
  int highlight_row;
};

// The menu opens with five entries above the chosen one where it can: the first entry shown is
// initial - 5, held between 0 and 17 - 11 = 6. Entry 8 gives 3 and lights row 9 + 5 = 14; entry 16
// is held at 6 and lights row 9 + 10 = 19.
TEST_F(SetupScreenTest, MenuLayouts) {
  const Layout layouts[] = {
      {"sound effects 0", setup::sound_effects_menu, 9, 0, 26, 52, 8, 20, kSoundEffectsFromRow0, 9},
      {"sound effects 3", setup::sound_effects_menu, 9, 3, 26, 52, 8, 20, kSoundEffectsFromRow0, 12},
      {"sound effects 5", setup::sound_effects_menu, 9, 5, 26, 52, 8, 20, kSoundEffectsFromRow0, 14},
      {"sound effects 6", setup::sound_effects_menu, 9, 6, 26, 52, 8, 20, kSoundEffectsFromRow1, 14},
      {"sound effects 8", setup::sound_effects_menu, 9, 8, 26, 52, 8, 20, kSoundEffectsFromRow3, 14},
      {"sound effects 11", setup::sound_effects_menu, 9, 11, 26, 52, 8, 20, kSoundEffectsFromRow6, 14},
      {"sound effects 16", setup::sound_effects_menu, 9, 16, 26, 52, 8, 20, kSoundEffectsFromRow6, 19},
      {"music 0", setup::music_menu, 9, 0, 26, 52, 8, 20, kMusic, 9},
      {"music 6", setup::music_menu, 9, 6, 26, 52, 8, 20, kMusic, 15},
      {"music 10", setup::music_menu, 9, 10, 26, 52, 8, 20, kMusic, 19},
      {"final 0", setup::final_menu, 16, 0, 23, 55, 15, 19, kFinal, 16},
      {"final 2", setup::final_menu, 16, 2, 23, 55, 15, 19, kFinal, 18},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    dots();
    // This is queued before select_from_menu is called below, because that call does not return
    // until a key closes the menu and by then the frame is gone.
    at_wait([&] {
      // The picture starts one cell outside the frame. Adding 3 to the difference counts both
      // edges and a line of dots on either side: 52 - 26 + 3 = 29 columns.
      EXPECT_EQ(picture(l.frame_left - 1, l.frame_top - 1, l.frame_right - l.frame_left + 3,
                        l.frame_bottom - l.frame_top + 3),
                l.shown);
      for (int c = l.frame_left; c <= l.frame_right; ++c) {
        EXPECT_EQ(attr_at(c, l.frame_top), 0x1D) << "top edge, column " << c;
        EXPECT_EQ(attr_at(c, l.frame_bottom), 0x1D) << "bottom edge, column " << c;
      }
      // The columns just inside the edges hold blanks, so this shows that the highlight, yellow on
      // red, fills the row from edge to edge and not just its text.
      for (int r = l.frame_top + 1; r < l.frame_bottom; ++r) {
        EXPECT_EQ(attr_at(l.frame_left + 1, r), r == l.highlight_row ? 0x4E : 0x1E) << "row " << r;
        EXPECT_EQ(attr_at(l.frame_right - 1, r), r == l.highlight_row ? 0x4E : 0x1E) << "row " << r;
      }
      EXPECT_EQ(highlighted(), l.rows[static_cast<size_t>(l.initial)]);
      EXPECT_EQ(highlighted_row(), l.highlight_row);
      press({KEY_ESC});
    });
    EXPECT_EQ(setup::select_from_menu(l.top, 20, l.rows, l.initial), -1);
    // Closing the menu blanks its rows across all 80 columns, beyond the frame's own width, but
    // must not touch the row above or below.
    for (int r = l.frame_top; r <= l.frame_bottom; ++r) {
      EXPECT_EQ(row(r), blank_row()) << "row " << r << " after the menu";
      EXPECT_EQ(attr_at(40, r), 0x1E) << "row " << r << " after the menu";
    }
    EXPECT_EQ(row(l.frame_top - 1), std::string(80, '.'));
    EXPECT_EQ(row(l.frame_bottom + 1), std::string(80, '.'));
  }
}

// A move past either end is dropped, not carried round: from 0 in the final menu, three Downs give
// 1, 2 and 2 again. Esc returns -1 even after a move, so a caller can tell it from entry 0.
TEST_F(SetupScreenTest, MenuMovesOnlyOnUpAndDownWithoutWrapping) {
  struct Case {
    const char* name;
    RowList rows;
    int initial;
    std::vector<int> keys;
    int expected;
  } cases[] = {
      {"Up on the first row", setup::sound_effects_menu, 0, {KEY_UP, KEY_ENTER}, 0},
      {"Down on the last row", setup::sound_effects_menu, 16, {KEY_DOWN, KEY_ENTER}, 16},
      {"Down past the end", setup::final_menu, 0, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 2},
      {"Up and Down", setup::music_menu, 3, {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_ENTER}, 4},
      {"ignored keys",
       setup::sound_effects_menu,
       7,
       {screen::char_key('a'), screen::char_key('5'), screen::KEY_TAB, screen::KEY_PGUP, screen::KEY_PGDN,
        screen::KEY_HOME, screen::KEY_END, screen::KEY_SPACE, KEY_ENTER},
       7},
      {"Esc after moving", setup::music_menu, 1, {KEY_DOWN, KEY_ESC}, -1},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) press({k});
    // This key stands behind the one that closes the menu. If the menu read on after Enter or Esc,
    // it would be gone and the count below would be 0.
    press({screen::char_key('x')});  // must stay queued
    EXPECT_EQ(setup::select_from_menu(9, 20, c.rows, c.initial), c.expected) << c.name;
    EXPECT_EQ(pending_keys(), 1u) << c.name;
    // Takes the spare key off the queue, so that the next case starts with none waiting.
    setup::read_key();
  }
}

TEST_F(SetupScreenTest, ErrorBoxClosesOnlyOnEnterOrEscAndGivesBackTheHelpLines) {
  // With a blank and an edge on each side the box is 62 wide and starts at (80 - 62) / 2 = 9,
  // which puts the message in column 11.
  const std::string message = "Unable to find file SBLASTER.COM. Run the Install program.";  // 58 characters
  for (int closing : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(closing == KEY_ENTER ? "Enter" : "Esc");
    // Needed again for the second pass, because the prompt from the first is still on row 25.
    dots();
    at_wait([&] {
      // Rows 22 to 24 are cleared first; the prompt goes over row 25.
      EXPECT_EQ(rows(21, 25), R"(
................................................................................
        ╔═══════════════════════════ Error ══════════════════════════╗
        ║ Unable to find file SBLASTER.COM. Run the Install program. ║
        ╚════════════════════════════════════════════════════════════╝
.............Press Enter to continue or press Esc to cancel Setup...............
)");
      EXPECT_EQ(attr_at(11, 23), 0x1C);
      EXPECT_EQ(attr_at(9, 23), 0x1D);
      // The title's red begins with the blank before "Error" in column 37; by column 44 the edge
      // is light magenta again.
      EXPECT_EQ(attr_at(37, 22), 0x14);
      EXPECT_EQ(attr_at(44, 22), 0x1D);
      EXPECT_EQ(attr_at(14, 25), 0x1E);
      press({screen::char_key('x'), screen::char_key('n'), KEY_DOWN, KEY_UP, screen::KEY_SPACE, screen::KEY_TAB});
    });
    // This second step runs once the six other keys have been read, so finding the message still
    // there proves that none of them closed the box.
    at_wait([&] {
      EXPECT_EQ(text_at(11, 23, static_cast<int>(message.size())), message) << "the box stays open on other keys";
      press({closing});
    });
    // The result is the key as read_key gives it, 13 for Enter and 27 for Esc, which lets the
    // caller choose between going on and leaving.
    EXPECT_EQ(setup::show_error_box(message), closing == KEY_ENTER ? 13 : 27);

    EXPECT_EQ(rows(21, 25), R"(
................................................................................
            Use the Up and Down arrow keys to make your selection.

         Press Enter to select an item or press Esc to cancel Setup.
.............Press Enter to continue or press Esc to cancel Setup...............
)");
  }
}

// The texts go on rows 22 and 24. The dots on all of rows 22 to 24 disappear, so whatever stood
// there before, such as an error box, is wiped as well.
TEST_F(SetupScreenTest, HelpLinesLeaveRowTwentyFive) {
  setup::show_help_lines();
  EXPECT_EQ(rows(21, 25), R"(
................................................................................
            Use the Up and Down arrow keys to make your selection.

         Press Enter to select an item or press Esc to cancel Setup.
................................................................................
)");
}

}  // namespace
