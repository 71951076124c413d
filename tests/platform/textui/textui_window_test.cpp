// Windows, messages and the queue, the class table, the application window,
// clipped drawing and repaints, colour schemes and the kit's memory.
#include <cstdint>
#include <cstdio>

#include "screen_picture.h"
#include "textui_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The out-of-memory test needs malloc to fail rather than the sanitizer to stop.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using namespace tui;

Window plain_window(int left, int top, int height, int width, uint32_t attributes = 0) {
  return create_window(NORMAL, nullptr, left, top, height, width, nullptr, nullptr, recording_proc, attributes);
}

using Grid = std::vector<screen::Cell>;
Grid snapshot() {
  Grid g;
  for (int y = 0; y < screen::kRows; ++y)
    for (int x = 0; x < screen::kColumns; ++x) g.push_back(screen::get(x, y));
  return g;
}

TEST_F(TextuiTest, QueueHoldsFiftyAndDropsTheRest) {
  Window w = plain_window(0, 0, 5, 10);
  ASSERT_NE(w, nullptr);
  seen().clear();
  for (int i = 0; i < kQueueSize; ++i) EXPECT_TRUE(post_message(w, MSG_USER, i)) << i;
  EXPECT_FALSE(post_message(w, MSG_USER, 50));
  EXPECT_TRUE(seen().empty());  // posted, not yet delivered
  EXPECT_TRUE(dispatch_pass());
  ASSERT_EQ(seen().size(), 50u);
  for (int i = 0; i < kQueueSize; ++i) EXPECT_EQ(seen()[static_cast<size_t>(i)].p1, i);
  // Room again once delivered; the ring goes round.
  seen().clear();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(post_message(w, MSG_USER, 100 + i));
  EXPECT_TRUE(dispatch_pass());
  ASSERT_EQ(seen().size(), 30u);
  EXPECT_EQ(seen().back().p1, 129);
}

TEST_F(TextuiTest, SendCallsAtOnceAndTheNullWindowGetsNothing) {
  Window w = plain_window(0, 0, 5, 10);
  seen().clear();
  EXPECT_EQ(send_message(w, MSG_LB_GETSELECTION), 0);  // a plain window does not know it
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].message, MSG_LB_GETSELECTION);
  EXPECT_FALSE(post_message(nullptr, MSG_USER));
  EXPECT_EQ(send_message(nullptr, MSG_USER), 0);
  // Nor does a window that is gone, and its queued messages go with it.
  ASSERT_TRUE(post_message(w, MSG_USER, 1));
  close_window(w);
  EXPECT_FALSE(is_window(w));
  EXPECT_FALSE(post_message(w, MSG_USER, 2));
  seen().clear();
  EXPECT_TRUE(dispatch_pass());
  EXPECT_TRUE(seen().empty());
}

TEST_F(TextuiTest, CreateWindowSizesPositionsAndAttributes) {
  struct Case {
    const char* name;
    int left, top, height, width;
    int want_left, want_top, want_height, want_width;
  } cases[] = {
      {"whole screen", 0, 0, -1, -1, 0, 0, 25, 80},
      {"centred", -1, -1, 11, 55, 12, 7, 11, 55},
      {"centred, odd sizes drop the fraction", -1, -1, 8, 57, 11, 8, 8, 57},
      {"placed", 3, 4, 5, 6, 3, 4, 5, 6},
  };
  for (const Case& c : cases) {
    Window w = plain_window(c.left, c.top, c.height, c.width);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(left_of(w), c.want_left) << c.name;
    EXPECT_EQ(top_of(w), c.want_top) << c.name;
    EXPECT_EQ(height_of(w), c.want_height) << c.name;
    EXPECT_EQ(width_of(w), c.want_width) << c.name;
    close_window(w);
  }
  // Given attributes join the class's; a title, also an empty one, adds a title bar.
  Window d = create_window(DIALOG, "", 0, 0, 5, 20, nullptr, nullptr, nullptr, SIZEABLE);
  const uint32_t a = attributes_of(d);
  EXPECT_EQ(a & (SIZEABLE | MOVEABLE | CONTROLBOX | HASBORDER | SHADOW | HASTITLEBAR | VISIBLE),
            SIZEABLE | MOVEABLE | CONTROLBOX | HASBORDER | SHADOW | HASTITLEBAR | VISIBLE);
  clear_attributes(d, MOVEABLE | CONTROLBOX);
  EXPECT_EQ(attributes_of(d) & (MOVEABLE | CONTROLBOX), 0u);
  Window untitled = plain_window(30, 0, 3, 5);
  EXPECT_EQ(attributes_of(untitled) & HASTITLEBAR, 0u);
  EXPECT_EQ(title_of(untitled), nullptr);
  EXPECT_STREQ(title_of(d), "");
  // The create message reaches the procedure before create returns.
  EXPECT_EQ(messages_seen(untitled).front(), MSG_CREATE);
}

// A class of the program's own: a text box that counts its paints.
int g_paints = 0;
int counting_proc(Window w, int message, Param p1, Param p2) {
  if (message == MSG_PAINT) ++g_paints;
  return class_proc(TEXTBOX, w, message, p1, p2);
}

TEST_F(TextuiTest, ClassTableTakesAProgramClassInTheFreeRowOnly) {
  EXPECT_EQ(class_def(20), nullptr);
  EXPECT_EQ(class_number("TEXTBOX"), TEXTBOX);
  EXPECT_EQ(class_number("HSCROLL"), HSCROLL);
  EXPECT_EQ(class_number("KEYTRANS"), KEYTRANS);
  EXPECT_EQ(class_number("TITLEBAR"), TITLEBAR);
  EXPECT_EQ(class_number("DUMMY"), DUMMY);
  EXPECT_EQ(class_number("COUNTER"), -1);

  ClassDef def;
  def.name = "COUNTER";
  def.base = TEXTBOX;
  def.proc = counting_proc;
  def.colours[SCHEME_COLOUR].pair[1] = ColourPair{7, 0};
  struct Case {
    const char* name;
    int row;
    bool ok;
  } refused[] = {{"a taken row", TEXTBOX, false}, {"below the table", -1, false}, {"past it", CLASS_COUNT, false}};
  for (const Case& c : refused) EXPECT_EQ(register_class(c.row, def), c.ok) << c.name;
  ASSERT_TRUE(register_class(20, def));
  EXPECT_FALSE(register_class(20, def)) << "taken now";
  EXPECT_EQ(class_number("COUNTER"), 20);
  EXPECT_EQ(class_def(20)->base, TEXTBOX);

  // Its windows use its procedure, which passes on to the base.
  Window w = create_window(20, nullptr, 0, 0, 1, 10, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(w, nullptr);
  g_paints = 0;
  send_message(w, MSG_SETTEXT, reinterpret_cast<Param>("hello"));
  EXPECT_EQ(text_of(w), "hello\n");
  EXPECT_EQ(g_paints, 1);
  EXPECT_EQ(at(0, 0, 10), "hello     ");
  EXPECT_EQ(colour_of(w, 1).fg, 7);
  EXPECT_EQ(colour_of(w, 1).bg, 0);
  EXPECT_EQ(default_proc(w, MSG_LB_GETSELECTION, 0, 0), 0);

  // The row is free again once the window system has stopped.
  stop();
  ASSERT_TRUE(start());
  EXPECT_EQ(class_def(20), nullptr);
}

// A class without a procedure of its own behaves as its base.
TEST_F(TextuiTest, ClassesWithoutAProcedureBehaveAsTheirBase) {
  Window spin = create_window(SPINBUTTON, nullptr, 0, 0, 4, 10, nullptr, nullptr, nullptr, 0);  // LISTBOX's
  ASSERT_NE(spin, nullptr);
  send_message(spin, MSG_ADDTEXT, reinterpret_cast<Param>("one"));
  send_message(spin, MSG_ADDTEXT, reinterpret_cast<Param>("two"));
  send_message(spin, MSG_LB_SETSELECTION, 1);
  EXPECT_EQ(send_message(spin, MSG_LB_GETSELECTION), 1);
  Window check = create_window(CHECKBOX, nullptr, 0, 5, 1, 10, nullptr, nullptr, nullptr, 0);  // TEXTBOX's
  send_message(check, MSG_SETTEXT, reinterpret_cast<Param>("ticked"));
  EXPECT_EQ(text_of(check), "ticked\n");
  Window box = create_window(BOX, nullptr, 0, 8, 1, 10, nullptr, nullptr, nullptr, 0);  // NORMAL's
  EXPECT_EQ(send_message(box, MSG_LB_GETSELECTION), 0);
  // A message box is a dialog: a close without force becomes a Cancel.
  Window message = create_window(MESSAGEBOX, "", 20, 5, 6, 30, nullptr, nullptr, nullptr, 0);
  close_window(message, false);
  EXPECT_TRUE(is_window(message));
}

// HH:MM:SS
bool is_clock(const std::string& t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (t[static_cast<size_t>(i)] < '0' || t[static_cast<size_t>(i)] > '9') return false;
  return t.substr(0, 2) < "24" && t[3] < '6' && t[6] < '6';
}

const MenuItem kItems[] = {{"~Exit", ID_CLOSE_APPLICATION}};
const Menu kMenus[] = {{"~File", kItems, 1}, {"~Options", kItems, 1}};
const MenuBar kMenuBar = {kMenus, 2};

TEST_F(TextuiTest, ApplicationWindowHasTitleMenuRowAndStatusLineWithTheClock) {
  Window app = create_window(APPLICATION, "Demo Install", 0, 0, -1, -1, const_cast<MenuBar*>(&kMenuBar), nullptr,
                             recording_proc, HASBORDER | HASSTATUSBAR);
  ASSERT_NE(app, nullptr);
  EXPECT_NE(attributes_of(app) & CONTROLBOX, 0u);
  EXPECT_TRUE(dispatch_pass());
  // The title centred in the 78 columns inside the corners, the control box
  // at the left, the menu row; the status line under the frame.
  EXPECT_EQ(screen_rows(0, 1), R"(
╔ ≡                               Demo Install                                 ╗
║  File  Options                                                               ║
)");
  EXPECT_TRUE(is_clock(at(71, 24, 8))) << row(24);
  screen::write(71, 24, "hh:mm:ss", 0x07);  // the clock, as checked above
  EXPECT_EQ(screen_rows(22, 24), R"(
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
 F1=Help                                                               hh:mm:ss
)");
  EXPECT_EQ(client_top(app), 2);
  EXPECT_EQ(client_left(app), 1);
  EXPECT_EQ(extension_of(app), &kMenuBar);

  // Command 8 closes it, which stops the window system.
  seen().clear();
  ASSERT_TRUE(post_message(app, MSG_COMMAND, ID_CLOSE_APPLICATION, 0));
  EXPECT_FALSE(dispatch_pass());
  EXPECT_FALSE(running());
  EXPECT_FALSE(is_window(app));
  EXPECT_EQ(messages_seen(app), (std::vector<int>{MSG_COMMAND, MSG_CLOSE, MSG_DESTROY}));
  EXPECT_EQ(row(0), std::string(80, ' '));
  stop();  // twice is harmless
  EXPECT_FALSE(dispatch_pass());
}

TEST_F(TextuiTest, StopMessageEndsThePassAndTheSystem) {
  Window w = plain_window(0, 0, 5, 10);
  ASSERT_TRUE(post_message(w, MSG_STOP));
  ASSERT_TRUE(post_message(w, MSG_USER));
  seen().clear();
  EXPECT_FALSE(dispatch_pass());
  EXPECT_FALSE(running());
  // Stopping destroyed the window without delivering what was left.
  EXPECT_EQ(messages_seen(w), (std::vector<int>{MSG_STOP, MSG_DESTROY}));
}

TEST_F(TextuiTest, WriteLineIsClippedToTheWindowAndTheWindowsAboveIt) {
  Window low = plain_window(10, 5, 5, 20, HASBORDER);   // client: columns 11-28, rows 6-8
  Window high = plain_window(15, 6, 2, 5);               // over columns 15-19, rows 6-7
  ASSERT_NE(high, nullptr);
  const Grid before = snapshot();
  write_line(low, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0, ColourPair{14, 1});
  write_line(low, "abcdefghij", -3, 1, ColourPair{14, 1});
  write_line(low, "never", 0, 3, ColourPair{14, 1});  // below the client area
  EXPECT_EQ(screen_picture(10, 5, 20, 5), R"(
╔══════════════════╗
║ABCD     JKLMNOPQR║
║defg              ║
║                  ║
╚══════════════════╝
)");
  const Grid after = snapshot();
  for (int y = 0; y < screen::kRows; ++y)
    for (int x = 0; x < screen::kColumns; ++x) {
      const bool changed = !(after[static_cast<size_t>(y * 80 + x)] == before[static_cast<size_t>(y * 80 + x)]);
      const bool may = ((y == 6 && x >= 11 && x <= 28) || (y == 7 && x >= 11 && x <= 17)) && !(x >= 15 && x <= 19);
      EXPECT_TRUE(!changed || may) << x << "," << y;
    }
  EXPECT_EQ(attr(11, 6), 0x1E);
}

// A child draws inside its parent only, and never where a window above it
// or that window's shadow lies, however the row is drawn.
TEST_F(TextuiTest, DrawingKeepsToTheParentAndOutOfAShadowAbove) {
  Window low = plain_window(10, 5, 5, 20);
  ASSERT_NE(low, nullptr);
  Window child = create_window(NORMAL, nullptr, 8, 6, 3, 30, nullptr, low, recording_proc, 0);  // wider than low
  ASSERT_NE(child, nullptr);
  Window high = plain_window(12, 5, 2, 4, SHADOW);  // columns 12-15, rows 5-6; shadow 16-17 on 6-7, 14-17 on 7
  ASSERT_NE(high, nullptr);
  const Grid before = snapshot();
  write_line(child, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0, 0, ColourPair{14, 1});  // row 6
  write_line(child, "abcdefghijklmnopqrstuvwxyz0123", 0, 1, ColourPair{14, 1});  // row 7
  const Grid after = snapshot();
  for (int y = 0; y < screen::kRows; ++y)
    for (int x = 0; x < screen::kColumns; ++x) {
      const bool changed = !(after[static_cast<size_t>(y * 80 + x)] == before[static_cast<size_t>(y * 80 + x)]);
      const bool in_low = x >= 10 && x <= 29 && (y == 6 || y == 7);
      const bool under_high = (y == 6 && x >= 12 && x <= 17) || (y == 7 && x >= 14 && x <= 17);
      EXPECT_EQ(changed, in_low && !under_high) << x << "," << y;
    }
  EXPECT_EQ(screen::get(10, 6).ch, 'C');  // the child starts two columns left of its parent
  EXPECT_EQ(screen::get(18, 7).ch, 'k');

  // More windows above one row than a row keeps at hand: every other column
  // from 19 to 29 on row 8, and as many again off to the right.
  for (int x = 19; x <= 29; x += 2) ASSERT_NE(plain_window(x, 8, 1, 1), nullptr);
  for (int x = 40; x < 52; ++x) ASSERT_NE(plain_window(x, 8, 1, 1), nullptr);
  const Grid covered_before = snapshot();
  write_line(child, "..............................", 0, 2, ColourPair{14, 1});  // row 8
  const Grid covered_after = snapshot();
  for (int x = 0; x < screen::kColumns; ++x) {
    const auto at = static_cast<size_t>(8 * 80 + x);
    EXPECT_EQ(!(covered_after[at] == covered_before[at]), x >= 10 && x <= 29 && !(x >= 19 && x % 2 == 1)) << x;
  }
}

TEST_F(TextuiTest, APassAfterOneTextChangedRedrawsOnlyThatControl) {
  const ControlTemplate controls[] = {
      {TEXT, "First", 2, 1, 1, 30, 1},
      {TEXT, "Second", 2, 3, 1, 30, 2},
      {BUTTON, " ~Ok ", 10, 5, 1, 4, ID_OK},
  };
  const DialogTemplate tpl = {"two", "Two lines", -1, -1, 9, 40, controls};
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, tpl, false, recording_proc, &d));
  EXPECT_TRUE(dispatch_pass());
  const int presents = memory().presents();
  // Idle passes draw nothing and show nothing.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(dispatch_pass());
  EXPECT_EQ(memory().presents(), presents);

  const Grid before = snapshot();
  put_item_text(d, 2, "Changed");
  EXPECT_TRUE(dispatch_pass());
  EXPECT_EQ(memory().presents(), presents + 1);
  const Grid after = snapshot();
  Window control = control_of(d, 2);
  int changed = 0;
  for (int y = 0; y < screen::kRows; ++y)
    for (int x = 0; x < screen::kColumns; ++x) {
      if (after[static_cast<size_t>(y * 80 + x)] == before[static_cast<size_t>(y * 80 + x)]) continue;
      ++changed;
      EXPECT_EQ(y, top_of(control)) << x;
      EXPECT_GE(x, left_of(control));
      EXPECT_LT(x, left_of(control) + width_of(control));
    }
  EXPECT_GT(changed, 0);
}

TEST_F(TextuiTest, ClosingAWindowUncoversWhatLayBelow) {
  Window low = plain_window(0, 0, 10, 30, HASBORDER);
  write_line(low, "under", 0, 2, ColourPair{15, 0});
  const std::string under = row(3);
  Window high = create_window(DIALOG, "Top", 2, 1, 6, 20, nullptr, nullptr, recording_proc, 0);
  EXPECT_NE(row(3), under);
  close_window(high);
  // The lower window painted itself again; what was written on it is its
  // own to paint, so the frame and the blank client are back.
  EXPECT_EQ(screen_picture(0, 0, 30, 10), R"(
╔════════════════════════════╗
║                            ║
║                            ║
║                            ║
║                            ║
║                            ║
║                            ║
║                            ║
║                            ║
╚════════════════════════════╝
)");
  EXPECT_EQ(attr(25, 7), attr_of(colour_of(low, 0)));  // no shadow left
}

class MonoBackend : public screen::MemoryBackend {
 public:
  bool has_colour() const override { return false; }
};

// Keeps the timeout of every wait that is not a poll.
class WaitRecorder : public screen::MemoryBackend {
 public:
  bool next_event(screen::Event& event, int timeout_ms) override {
    if (timeout_ms != 0) waits.push_back(timeout_ms);
    return MemoryBackend::next_event(event, timeout_ms);
  }
  std::vector<int> waits;
};

TEST(TextuiModalLoop, WaitsForInputAtMostUntilTheNextClockSecond) {
  auto owned = std::make_unique<WaitRecorder>();
  WaitRecorder& backend = *owned;
  screen::attach(std::move(owned));
  ASSERT_TRUE(start());
  int empties = 0;
  backend.set_empty_queue_handler([&] {
    if (++empties == 2) backend.push_key(screen::KEY_ESC);
  });
  const ControlTemplate controls[] = {{BUTTON, " ~Ok ", 1, 1, 1, 4, ID_OK}};
  const DialogTemplate tpl = {"wait", "", -1, -1, 4, 10, controls};
  EXPECT_FALSE(dialog_box(nullptr, tpl, true, nullptr));
  // Nothing came on the first wait, Esc on the second; each wait was bounded.
  ASSERT_EQ(backend.waits.size(), 2u);
  for (int wait : backend.waits) {
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 1000);
  }
  stop();
  screen::detach();
}

TEST(TextuiScheme, MonochromeWithoutColoursAndReverseOnRequest) {
  screen::attach(std::make_unique<MonoBackend>());
  ASSERT_TRUE(start());
  EXPECT_EQ(scheme(), SCHEME_MONO);
  Window w = create_window(DIALOG, "Mono", 0, 0, 5, 20, nullptr, nullptr, nullptr, 0);
  const ColourPair mono = colour_of(w, 0);
  EXPECT_EQ(mono.fg, class_def(DIALOG)->colours[SCHEME_MONO].pair[0].fg);
  EXPECT_EQ(mono.bg, class_def(DIALOG)->colours[SCHEME_MONO].pair[0].bg);
  set_scheme(SCHEME_REVERSE);
  EXPECT_EQ(colour_of(w, 0).fg, mono.bg);
  EXPECT_EQ(colour_of(w, 0).bg, mono.fg);
  EXPECT_EQ(screen::attr_at(5, 2), static_cast<uint8_t>((mono.fg << 4) | mono.bg));
  stop();
  screen::detach();

  screen::attach_memory();
  ASSERT_TRUE(start());
  EXPECT_EQ(scheme(), SCHEME_COLOUR);
  stop();
  screen::detach();
  EXPECT_FALSE(start()) << "no screen attached";
}

TEST_F(TextuiTest, WindowMemoryAndTheEndWhenItRunsOut) {
  char* block = static_cast<char*>(allocate(49));
  ASSERT_NE(block, nullptr);
  block[48] = '\0';
  release(block);

  auto announcing = [](Window w, int message, Param p1, Param p2) {
    if (message == MSG_DESTROY) std::fputs("window destroyed\n", stderr);
    return default_proc(w, message, p1, p2);
  };
  create_window(NORMAL, nullptr, 0, 0, 5, 5, nullptr, nullptr, announcing, 0);
  EXPECT_EXIT(
      {
        allocate(SIZE_MAX / 2);
        std::fputs("went on\n", stderr);
      },
      ::testing::ExitedWithCode(0), "window destroyed");
}

TEST_F(TextuiTest, WaitForMouseReleaseOnlyPollsTheTestScreen) {
  Window w = plain_window(0, 0, 5, 10);
  set_focus(w);
  memory().push_mouse(screen::MouseAction::press, 1, 1);
  dispatch_pass();
  // The release is still to come: it is taken; the key behind it waits for
  // the next pass.
  memory().push_mouse(screen::MouseAction::release, 1, 1);
  memory().push_key(screen::KEY_ESC);
  wait_mouse_released();
  seen().clear();
  dispatch_pass();
  EXPECT_EQ(messages_seen(w), std::vector<int>{MSG_KEYBOARD});
  // Nothing held: it returns at once without reading anything.
  memory().push_key(screen::KEY_ESC);
  wait_mouse_released();
  EXPECT_EQ(memory().pending(), 1u);
  beep();
  EXPECT_EQ(memory().beeps(), 1);
}

}  // namespace
