// The display on a recording terminal: what it sends after a change, in each
// colour mode, in a larger terminal and after a resize, while the terminal is
// too small, and while it is lent out.
#include "platform/screen/display.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture.h"

namespace {

using screen::Cell;
using screen::ColourMode;
using screen::Display;
using screen::Grid;
using screen::Style;

// A terminal that keeps what it was sent: every verb in order, the cells
// written since the last take_puts(), the pairs defined, and what it shows.
class RecordingWriter : public screen::TerminalWriter {
 public:
  // The defaulted comparison lets a test compare a whole list of puts, order included.
  struct Put {
    int x, y;
    char32_t ch;
    Style style;
    bool operator==(const Put&) const = default;
  };

  // The default of 256 colours and 65536 pairs makes a Display choose its sixteen colour mode.
  RecordingWriter(int cols, int rows, int colours = 256, int pairs = 65536) : colours_(colours), pairs_(pairs) {
    resize(cols, rows);
  }

  // Blanks the picture but keeps the recorded verbs, puts and texts. The display is not told of
  // the new size; it has to notice through rows() and cols().
  void resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    shown_.assign(static_cast<size_t>(rows), std::u32string(static_cast<size_t>(cols), U' '));
  }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  int colours() const override { return colours_; }
  int colour_pairs() const override { return pairs_; }
  void define_pair(short pair, short foreground, short background) override {
    // A display must define a pair at most once on a writer, so a second definition fails the test
    // on the spot.
    EXPECT_EQ(pairs.count(pair), 0u) << "pair " << pair << " defined twice";
    pairs[pair] = {foreground, background};
  }
  void put(int x, int y, char32_t ch, Style style) override {
    verb("put");
    // Recorded even when the position is off the terminal; show() drops such a cell from the
    // picture, but the list of puts still reveals it.
    puts.push_back({x, y, ch, style});
    show(x, y, ch);
  }
  void put_text(int x, int y, std::string_view text, Style style) override {
    verb("text");
    texts.push_back({x, y, std::string(text), style});
    // Going through unsigned char keeps bytes from 0x80 up from turning negative and then into
    // huge character codes where char is signed.
    for (char c : text) show(x++, y, static_cast<unsigned char>(c));
  }
  void clear() override {
    verb("clear");
    resize(cols_, rows_);
  }
  void place_cursor(int x, int y, bool visible) override {
    verb("cursor");
    cursor = {x, y, visible};
  }
  void flush() override { verb("flush"); }

  // The verbs since the last call, a run of puts counted as one "put N".
  std::vector<std::string> take_verbs() { return std::exchange(verbs_, {}); }
  // Verbs and puts are emptied separately, so a test that wants to forget its first present must
  // take both. Nothing empties texts, which grows over the whole test.
  std::vector<Put> take_puts() { return std::exchange(puts, {}); }

  std::string picture(int x, int y, int width, int height) const {
    // Cells outside the terminal are drawn as "?", so a picture that reaches too far does not pass
    // for blanks.
    return picture::draw(x, y, width, height, [this](int column, int row) {
      return row < rows_ && column < cols_ ? shown_[static_cast<size_t>(row)][static_cast<size_t>(column)] : U'?';
    });
  }

  struct Text {
    int x, y;
    std::string text;
    Style style;
  };
  struct Cursor {
    int x = -1, y = -1;
    bool visible = false;
  };
  std::vector<Put> puts;
  std::vector<Text> texts;
  std::map<short, std::pair<short, short>> pairs;
  Cursor cursor;

 private:
  void verb(const std::string& name) {
    // Joins a run of puts into one entry: after "put 41" another put reads the number behind the
    // four characters "put " and stores "put 42". Any other verb ends the run, so the next put
    // starts again at "put 1".
    if (name == "put" && !verbs_.empty() && verbs_.back().starts_with("put ")) {
      verbs_.back() = "put " + std::to_string(std::stoi(verbs_.back().substr(4)) + 1);
      return;
    }
    verbs_.push_back(name == "put" ? "put 1" : name);
  }
  void show(int x, int y, char32_t ch) {
    if (x >= 0 && x < cols_ && y >= 0 && y < rows_) shown_[static_cast<size_t>(y)][static_cast<size_t>(x)] = ch;
  }

  int cols_ = 0, rows_ = 0;
  int colours_, pairs_;
  std::vector<std::u32string> shown_;
  std::vector<std::string> verbs_;
};

using Verbs = std::vector<std::string>;
using Put = RecordingWriter::Put;

// A blank grid in light grey on black.
Grid& blank(Grid& g) {
  // Hands the same grid back, so that a call can be nested, as in draw_sample(blank(g)).
  for (auto& row : g)
    for (Cell& c : row) c = Cell{};
  return g;
}

// A frame in the grid's corner with a triangle in it.
void draw_sample(Grid& g) {
  // Bytes of the DOS code page, not of the terminal: 0xC9 is expected on the terminal as the
  // double corner and 0x10 as the triangle. The attribute 0x1E is yellow on blue.
  const uint8_t frame[3][6] = {
      {0xC9, 0xCD, 0xCD, 0xCD, 0xCD, 0xBB},
      {0xBA, 0x10, ' ', 'O', 'k', 0xBA},
      {0xC8, 0xCD, 0xCD, 0xCD, 0xCD, 0xBC},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) g[y][x] = Cell{frame[y][x], 0x1E};
}

TEST(ScreenDisplay, FirstPresentClearsAndDrawsEveryCellWithItsGlyph) {
  RecordingWriter out(80, 25);
  Display display(out);
  Grid g;
  draw_sample(blank(g));
  g[24][79] = Cell{0xDB, 0x07};  // the bottom right cell too
  display.present(g, 3, 1, true);
  // 80 x 25 = 2000 cells in a single run, blank ones included, with the cursor placed after the
  // last cell and the flush at the end.
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
  EXPECT_EQ(out.picture(0, 0, 8, 4), R"(
╔════╗
║► Ok║
╚════╝

)");
  // The picture starts at column 76, so three blanks stand before the block in column 79; the
  // blank row 23 leaves an empty line.
  EXPECT_EQ(out.picture(76, 23, 4, 2), "\n\n   █\n");
  EXPECT_EQ(out.cursor.x, 3);
  EXPECT_EQ(out.cursor.y, 1);
  EXPECT_TRUE(out.cursor.visible);
}

TEST(ScreenDisplay, OnlyChangedCellsAreSent) {
  // The positions must be listed in the order of sending, row by row: column 79 of row 0 comes
  // before column 0 of row 24. In the colour case the cell stays a space and the attribute alone
  // has to cause the put.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // x, y
    uint8_t ch, attr;
    char32_t glyph;
  } cases[] = {
      {"nothing", {}, 0, 0, 0},
      {"one character", {{10, 4}}, 'Z', 0x07, U'Z'},
      {"one colour only", {{0, 0}}, ' ', 0x70, U' '},
      {"the bottom right cell", {{79, 24}}, 0x10, 0x1E, U'►'},
      {"two cells apart, sent row by row", {{79, 0}, {0, 24}}, '#', 0x4E, U'#'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWriter out(80, 25);
    Display display(out);
    Grid g;
    display.present(blank(g), 0, 0, false);
    // Forgets the full first drawing, so that what follows is the difference alone.
    out.take_verbs();
    out.take_puts();
    std::vector<Put> expected;
    for (auto [x, y] : c.changed) {
      g[y][x] = Cell{c.ch, c.attr};
      // The style is taken from the display itself, so this test settles which cells are sent; the
      // values of the styles have their own test.
      expected.push_back({x, y, c.glyph, display.style_of(c.attr)});
    }
    display.present(g, 0, 0, false);
    EXPECT_EQ(out.take_puts(), expected);
    Verbs verbs = {"cursor", "flush"};
    // With no cell changed there is no put at all, but the cursor and the flush are still sent.
    if (!expected.empty()) verbs.insert(verbs.begin(), "put " + std::to_string(expected.size()));
    EXPECT_EQ(out.take_verbs(), verbs);
  }
}

TEST(ScreenDisplay, TheCursorShowsOnlyOnTheGrid) {
  // Here visible is what the caller asks for and shown what the terminal must get. Column 80 and
  // row -1 lie just outside the grid and hide the cursor even though it was asked for.
  struct Case {
    int x, y;
    bool visible, shown;
  } cases[] = {
      {0, 0, true, true}, {79, 24, true, true}, {12, 7, false, false}, {80, 3, true, false}, {3, -1, true, false},
  };
  for (const Case& c : cases) {
    RecordingWriter out(80, 25);
    Display display(out);
    Grid g;
    display.present(blank(g), c.x, c.y, c.visible);
    EXPECT_EQ(out.cursor.visible, c.shown) << c.x << "," << c.y;
    if (c.shown) {
      EXPECT_EQ(out.cursor.x, c.x);
      EXPECT_EQ(out.cursor.y, c.y);
    }
  }
}

TEST(ScreenDisplay, ColourModeFollowsTheColoursAndPairsOnOffer) {
  // Eight colours need 8 x 8 = 64 pairs, so 63 falls back to mono. Sixteen need 16 x 8 = 128 pairs
  // numbered from 1, and with pair 0 left alone that takes 129; 128 gives the eight colour mode.
  struct Case {
    int colours, pairs;
    ColourMode mode;
  } cases[] = {
      {0, 0, ColourMode::mono},         {8, 63, ColourMode::mono},          {8, 64, ColourMode::eight},
      {8, 256, ColourMode::eight},      {16, 128, ColourMode::eight},       {16, 129, ColourMode::sixteen},
      {256, 65536, ColourMode::sixteen}, {256, 32767, ColourMode::sixteen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen::colour_mode(c.colours, c.pairs), c.mode) << c.colours << " colours, " << c.pairs << " pairs";
    RecordingWriter out(80, 25, c.colours, c.pairs);
    EXPECT_EQ(Display(out).mode(), c.mode);
  }
}

// The pairs each mode defines, in the terminal's numbering: black, red,
// green, yellow, blue, magenta, cyan, white, and 8 above for bright.
TEST(ScreenDisplay, PairsOfEachMode) {
  {
    SCOPED_TRACE("16 colours: a pair for each of 16 foregrounds on 8 backgrounds");
    RecordingWriter out(80, 25, 256, 65536);
    Display display(out);
    EXPECT_EQ(out.pairs.size(), 128u);
    EXPECT_EQ(out.pairs.begin()->first, 1);
    EXPECT_EQ(out.pairs.rbegin()->first, 128);
    // The number is 1 + foreground x 8 + background, here 1 + 112 + 1 = 114. The colours are
    // renumbered on the way: yellow is 14 in the attribute and 11 on the terminal, blue is 1 and
    // 4.
    EXPECT_EQ(out.pairs[1 + 0x0E * 8 + 1], (std::pair<short, short>{11, 4}));  // yellow on blue
    EXPECT_EQ(out.pairs[1 + 0x07 * 8 + 0], (std::pair<short, short>{7, 0}));   // light grey on black
    EXPECT_EQ(out.pairs[1 + 0x04 * 8 + 3], (std::pair<short, short>{1, 6}));   // red on cyan
  }
  {
    SCOPED_TRACE("8 colours and 64 pairs: light grey on black takes the fixed pair 0");
    RecordingWriter out(80, 25, 8, 64);
    Display display(out);
    // Of the 64 combinations, light grey on black is not defined, because pair 0 stands for it
    // already; 63 remain.
    EXPECT_EQ(out.pairs.size(), 63u);
    EXPECT_EQ(out.pairs.count(0), 0u);
    EXPECT_EQ(out.pairs.rbegin()->first, 63);
    // The exclusive or with 56 moves light grey on black, 7 x 8 = 56, to pair 0 and black on
    // black, 0, to pair 56. Brown on blue is 49 and becomes 9. Each combination keeps a number of
    // its own.
    EXPECT_EQ(out.pairs[(6 * 8 + 1) ^ 56], (std::pair<short, short>{3, 4}));  // brown on blue
    EXPECT_EQ(out.pairs[56], (std::pair<short, short>{0, 0}));               // black on black
  }
  {
    SCOPED_TRACE("8 colours and more pairs: 64 pairs from 1");
    RecordingWriter out(80, 25, 8, 256);
    Display display(out);
    // With pairs to spare pair 0 is not needed, so the numbers run from 1 to 64 without the
    // exchange, and light grey on black gets 1 + 56 = 57.
    EXPECT_EQ(out.pairs.size(), 64u);
    EXPECT_EQ(out.pairs.begin()->first, 1);
    EXPECT_EQ(out.pairs[1 + 7 * 8], (std::pair<short, short>{7, 0}));
  }
  {
    SCOPED_TRACE("no colours");
    RecordingWriter out(80, 25, 0, 0);
    Display display(out);
    EXPECT_TRUE(out.pairs.empty());
  }
}

TEST(ScreenDisplay, StyleOfEachAttributeInEachMode) {
  // A Style is written as bold, reverse, pair. With eight colours a bright foreground loses its
  // top bit and turns bold: 14 becomes 6. Without colours the pair is 0, and a background that
  // reads as light shows as reverse.
  struct Case {
    uint8_t attr;
    Style sixteen, eight, mono;
  } cases[] = {
      // yellow on blue: bright, so bold where there are only 8 colours
      {0x1E, {false, false, 1 + 14 * 8 + 1}, {true, false, (6 * 8 + 1) ^ 56}, {true, false, 0}},
      // light grey on black: the terminal's own pair with 64 pairs
      {0x07, {false, false, 1 + 7 * 8}, {false, false, 0}, {false, false, 0}},
      // black on light grey: reverse without colours
      {0x70, {false, false, 1 + 7}, {false, false, 7 ^ 56}, {false, true, 0}},
      // white on green: a light background and a bright foreground
      {0x2F, {false, false, 1 + 15 * 8 + 2}, {true, false, (7 * 8 + 2) ^ 56}, {true, true, 0}},
      // yellow on red: red reads as dark
      {0x4E, {false, false, 1 + 14 * 8 + 4}, {true, false, (6 * 8 + 4) ^ 56}, {true, false, 0}},
      // black on brown and on cyan read as light
      {0x60, {false, false, 1 + 6}, {false, false, 6 ^ 56}, {false, true, 0}},
      {0x30, {false, false, 1 + 3}, {false, false, 3 ^ 56}, {false, true, 0}},
      // bit 7 is no blink: the same as without it
      {0x9E, {false, false, 1 + 14 * 8 + 1}, {true, false, (6 * 8 + 1) ^ 56}, {true, false, 0}},
  };
  RecordingWriter sixteen_out(80, 25, 256, 65536), eight_out(80, 25, 8, 64), mono_out(80, 25, 0, 0);
  Display sixteen(sixteen_out), eight(eight_out), mono(mono_out);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attr));
    EXPECT_EQ(sixteen.style_of(c.attr), c.sixteen);
    EXPECT_EQ(eight.style_of(c.attr), c.eight);
    EXPECT_EQ(mono.style_of(c.attr), c.mono);
  }
  // What is sent carries the style.
  Grid g;
  blank(g)[2][5] = Cell{'x', 0x2F};
  mono.present(g, 0, 0, false);
  ASSERT_EQ(mono_out.puts.size(), 2000u);
  // Cells are sent row by row, so column 5 of row 2 is put number 2 x 80 + 5 = 165. Its attribute
  // sets both bold and reverse in mono, so a lost flag would show.
  EXPECT_EQ(mono_out.puts[2 * 80 + 5], (Put{5, 2, U'x', Style{true, true, 0}}));
}

TEST(ScreenDisplay, GridStandsCentredInALargerTerminal) {
  // The margin is half of the spare room, rounded down: 90 x 30 leaves 10 columns and 5 rows,
  // which gives 5 and 2, while a single spare column or row gives 0.
  struct Case {
    int cols, rows;
    int left, top;
  } cases[] = {{80, 25, 0, 0}, {81, 26, 0, 0}, {83, 28, 1, 1}, {90, 30, 5, 2}, {200, 60, 60, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
    RecordingWriter out(c.cols, c.rows);
    Display display(out);
    Grid g;
    blank(g);
    // A visible character in every grid cell sets the grid apart from the blank terminal around
    // it.
    for (auto& row : g)
      for (Cell& cell : row) cell.ch = 0xB1;
    display.present(g, 79, 24, true);
    EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
    const std::vector<Put> puts = out.take_puts();
    EXPECT_EQ(puts.front().x, c.left);
    EXPECT_EQ(puts.front().y, c.top);
    EXPECT_EQ(puts.back().x, c.left + 79);
    EXPECT_EQ(puts.back().y, c.top + 24);
    EXPECT_EQ(out.cursor.x, c.left + 79);
    EXPECT_EQ(out.cursor.y, c.top + 24);
    // The terminal around the grid stays blank.
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.cols; ++x) {
        bool on_grid = x >= c.left && x < c.left + 80 && y >= c.top && y < c.top + 25;
        // A picture of one cell is a line break, the glyph if it is not blank, and a line break.
        ASSERT_EQ(out.picture(x, y, 1, 1), on_grid ? "\n▒\n" : "\n\n") << x << "," << y;
      }
    // A change goes to its place.
    g[3][7].ch = 'x';
    display.present(g, 0, 0, false);
    // Puts use the terminal's coordinates: at 90 x 30 the cell in column 7 of row 3 goes to 12,5.
    EXPECT_EQ(out.take_puts(), (std::vector<Put>{{c.left + 7, c.top + 3, U'x', display.style_of(0x07)}}));
  }
}

TEST(ScreenDisplay, PresentAfterTheTerminalChangedSizeDrawsAllInTheNewPlace) {
  RecordingWriter out(80, 25);
  Display display(out);
  Grid g;
  draw_sample(blank(g));
  display.present(g, 0, 0, false);
  out.take_verbs();
  // The grid does not change, so the new size alone must cause the full drawing. 84 x 27 leaves 4
  // columns and 2 rows, hence the offset of 2 and 1 in the picture.
  out.resize(84, 27);
  display.present(g, 0, 0, false);
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
  EXPECT_EQ(out.picture(0, 0, 9, 5), R"(

  ╔════╗
  ║► Ok║
  ╚════╝

)");
  // Smaller than the grid: the message, and again for each new size.
  out.resize(60, 20);
  display.present(g, 0, 0, false);
  out.resize(70, 20);
  display.present(g, 0, 0, false);
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "text", "cursor", "flush", "clear", "text", "cursor", "flush"}));
  // The message has 41 characters and is centred: (70 - 41) / 2, rounded down, is 14.
  EXPECT_EQ(out.texts.back().x, 14);
}

TEST(ScreenDisplay, MouseCellsOfTheTerminalBecomeCellsOfTheGrid) {
  RecordingWriter out(90, 30);
  Display display(out);
  int x = 5, y = 2;
  EXPECT_FALSE(display.to_grid(x, y)) << "nothing is shown yet";
  Grid g;
  display.present(blank(g), 0, 0, false);
  // At 90 x 30 the grid begins at 5,2, so 84,26 is its last cell 79,24. Columns 4 and 85 and rows
  // 1 and 27 are the first ones outside on each side.
  struct Case {
    int x, y;
    bool on_grid;
    int grid_x, grid_y;
  } cases[] = {
      {5, 2, true, 0, 0},   {84, 26, true, 79, 24}, {15, 6, true, 10, 4}, {4, 2, false, 0, 0},
      {85, 10, false, 0, 0}, {10, 1, false, 0, 0},  {10, 27, false, 0, 0},
  };
  for (const Case& c : cases) {
    // to_grid() changes its arguments in place, so each case starts from fresh copies.
    x = c.x;
    y = c.y;
    EXPECT_EQ(display.to_grid(x, y), c.on_grid) << c.x << "," << c.y;
    if (c.on_grid) {
      EXPECT_EQ(x, c.grid_x);
      EXPECT_EQ(y, c.grid_y);
    }
  }
  // While the message shows, a click is on nothing.
  out.resize(70, 20);
  display.repaint();
  x = 10;
  y = 10;
  EXPECT_FALSE(display.to_grid(x, y));
}

TEST(ScreenDisplay, TooSmallTerminalShowsAMessageUntilARepaintFindsItLargeEnough) {
  // The row is half the height, 25 / 2 = 12, and the column half of what 41 characters leave. At
  // 30 columns the message does not fit, and the column stays at 0 instead of going negative.
  struct Case {
    int cols, rows;
    int x, y;  // where the message stands
  } cases[] = {{79, 25, 19, 12}, {80, 24, 19, 12}, {70, 20, 14, 10}, {30, 10, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
    RecordingWriter out(c.cols, c.rows);
    Display display(out);
    Grid g;
    draw_sample(blank(g));
    display.present(g, 2, 2, true);
    EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "text", "cursor", "flush"}));
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(out.texts[0].text, "Please make the terminal at least 80 x 25");
    EXPECT_EQ(out.texts[0].x, c.x);
    EXPECT_EQ(out.texts[0].y, c.y);
    EXPECT_EQ(out.texts[0].style, Style{.bold = true});
    EXPECT_FALSE(out.cursor.visible);
    // The program goes on drawing; nothing more is sent meanwhile.
    g[1][2] = Cell{'N', 0x1E};
    // The size is the same as at the last present, so the message is not repeated. The new grid
    // must still be kept, since repaint() takes no grid and has to draw the N from it.
    display.present(g, 2, 2, true);
    EXPECT_TRUE(out.take_verbs().empty());
    // Large enough at the next repaint: the grid as it stands now.
    out.resize(80, 25);
    display.repaint();
    EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
    EXPECT_EQ(out.picture(0, 0, 6, 3), R"(
╔════╗
║►NOk║
╚════╝
)");
    // The cursor asked for at the earlier present was hidden behind the message and comes back
    // with the grid.
    EXPECT_TRUE(out.cursor.visible);
  }
}

TEST(ScreenDisplay, RepaintSendsEverythingAgainAndMovesTheMessage) {
  RecordingWriter out(80, 25);
  Display display(out);
  Grid g;
  draw_sample(blank(g));
  display.present(g, 0, 0, false);
  out.take_verbs();
  display.repaint();
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
  // Smaller, then smaller still: the message is drawn anew for each size.
  out.resize(70, 20);
  display.repaint();
  out.resize(50, 16);
  display.repaint();
  ASSERT_EQ(out.texts.size(), 2u);
  // (50 - 41) / 2 gives column 4 and 16 / 2 gives row 8, so the position is worked out anew for
  // each size.
  EXPECT_EQ(out.texts[1].x, 4);
  EXPECT_EQ(out.texts[1].y, 8);
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "text", "cursor", "flush", "clear", "text", "cursor", "flush"}));
}

TEST(ScreenDisplay, NothingIsSentWhileSuspendedAndResumeRepaintsTheLastGrid) {
  RecordingWriter out(80, 25);
  Display display(out);
  Grid g;
  display.present(blank(g), 0, 0, false);
  out.take_verbs();
  display.suspend();
  draw_sample(g);
  // Grid and cursor handed over during the suspension are kept without being sent. After resume()
  // the picture and the cursor at column 4 must come from this call, not from the blank grid
  // presented before it.
  display.present(g, 4, 1, true);
  display.repaint();
  EXPECT_TRUE(out.take_verbs().empty());
  display.resume();
  // The full drawing is needed because others may have written on the terminal meanwhile, so
  // sending differences from the last known state would not do.
  EXPECT_EQ(out.take_verbs(), (Verbs{"clear", "put 2000", "cursor", "flush"}));
  EXPECT_EQ(out.picture(0, 0, 6, 3), R"(
╔════╗
║► Ok║
╚════╝
)");
  EXPECT_EQ(out.cursor.x, 4);
  EXPECT_TRUE(out.cursor.visible);
}

}  // namespace
