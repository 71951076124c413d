// Dialog boxes: placement and look, focus, the keys and the mouse, the list
// box and the edit box, modal and non-modal running.
#include <array>
#include <cstring>

#include "screen_picture.h"
#include "textui_fixture.h"

namespace {

using namespace tui;
using screen::KEY_DOWN;
using screen::KEY_END;
using screen::KEY_ENTER;
using screen::KEY_ESC;
using screen::KEY_HOME;
using screen::KEY_PGDN;
using screen::KEY_PGUP;
using screen::KEY_SHIFT_TAB;
using screen::KEY_SPACE;
using screen::KEY_TAB;
using screen::KEY_UP;

// Arrives as p1 of MSG_COMMAND when the button is pressed. Unlike ID_OK and ID_CANCEL it does not
// end a dialog, so the tests use it for a command after which the dialog goes on.
constexpr int ID_BACK = 3;
// ID_LABEL and ID_DRIVE mark static lines whose template text is null; put_item_text finds them by
// these ids and fills them at run time.
constexpr int ID_LABEL = 10;
constexpr int ID_DRIVE = 12;

// 55 x 11, centred: columns 12 to 66, rows 7 to 17.
const ControlTemplate kDiskControls[] = {
    {TEXT, "Please insert the disk labeled:", 2, 1, 1, 31, 0},
    {BUTTON, "   ~Ok   ", 6, 7, 1, 8, ID_OK},
    {BUTTON, " ~Backup ", 22, 7, 1, 8, ID_BACK},
    {BUTTON, " ~Cancel ", 38, 7, 1, 8, ID_CANCEL},
    {TEXT, nullptr, 2, 3, 1, 48, ID_LABEL},
    {TEXT, "Into drive ", 2, 5, 1, 11, 0},
    {TEXT, nullptr, 13, 5, 1, 10, ID_DRIVE},
};
// The numbers are x, y, height, width, so 11 is the height and 55 the width, as in the control
// rows above. An x and y of -1 centre the box on the 80 x 25 screen: (80 - 55) / 2 = 12 and (25 -
// 11) / 2 = 7.
const DialogTemplate kDisk = {"disk", "         Insert disk         ", -1, -1, 11, 55, kDiskControls};

// The trailing blanks count as part of the title when it is centred, so changing their number
// moves the word ERROR! and breaks the expected title row.
const char kErrorTitle[] = "ERROR!                                        ";  // 46 characters
const ControlTemplate kErrorControls[] = {{BUTTON, "   ~Ok   ", 25, 4, 1, 8, ID_OK}};
// Centred at column (80 - 60) / 2 = 10 and row (25 - 8) / 2 = 8. Its Ok button lies at column 10 +
// 1 + 25 = 36, row 8 + 1 + 4 = 13, well away from the small dialog of the mouse test.
const DialogTemplate kError = {"error", kErrorTitle, -1, -1, 8, 60, kErrorControls};

constexpr int ID_PATH = 6;
// The edit box comes before the buttons and the static text takes no focus, so a dialog made from
// this table starts in the edit box, and Tab then goes to Ok, Backup and Cancel in table order.
// The key tests count their Tabs on that order.
const ControlTemplate kPathControls[] = {
    {TEXT, "Enter the path.", 2, 1, 1, 48, 0},
    {EDITBOX, nullptr, 2, 3, 1, 48, ID_PATH},
    {BUTTON, "   ~Ok   ", 6, 5, 1, 8, ID_OK},
    {BUTTON, " ~Backup ", 22, 5, 1, 8, ID_BACK},
    {BUTTON, " ~Cancel ", 38, 5, 1, 8, ID_CANCEL},
};
const DialogTemplate kPath = {"path", "", -1, -1, 9, 55, kPathControls};

constexpr int ID_LIST = 2;
// The list's height of 10 includes a frame of its own, which leaves eight lines of text. The
// scrolling and page cases below all depend on that eight.
const ControlTemplate kListControls[] = {
    {TEXT, "Choose:", 2, 1, 1, 40, 0},
    {LISTBOX, nullptr, 2, 3, 10, 40, ID_LIST},
    {BUTTON, "   ~Ok   ", 44, 10, 1, 8, ID_OK},
};
const DialogTemplate kList = {"list", "List", -1, -1, 16, 57, kListControls};

TEST_F(TextuiTest, DiskDialogStandsCentredWithItsControlsFrameAndShadow) {
  Window d = nullptr;
  // With false for modal the call returns at once, leaves the dialog open and hands its window
  // back through the last argument.
  ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(left_of(d), 12);
  EXPECT_EQ(top_of(d), 7);

  // The title bar: the control box at its left, the title centred. Buttons
  // show their text without the "~", each with a half-block shadow.
  EXPECT_EQ(screen_rows(7, 18), R"(
            ╔ ≡                   Insert disk                     ╗
            ║                                                     ║
            ║  Please insert the disk labeled:                    ║
            ║                                                     ║
            ║                                                     ║
            ║                                                     ║
            ║  Into drive                                         ║
            ║                                                     ║
            ║         Ok   ▄        Backup ▄        Cancel ▄      ║
            ║       ▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀      ║
            ╚═════════════════════════════════════════════════════╝

)");

  // The box's shadow: two columns from the second row down, and the row
  // under it from the third column.
  struct Cell {
    // Screen coordinates, not offsets from the dialog. The box covers columns 12 to 66 and rows 7
    // to 17, so the cells lie just outside its right and lower edges, on both sides of where the
    // shadow begins and ends.
    int x, y;
    bool shadow;
  } cells[] = {{67, 7, false}, {67, 8, true}, {68, 18, true}, {69, 10, false},
               {13, 18, false}, {14, 18, true}, {40, 18, true}, {40, 19, false}};
  // 0x08 is dark grey on black, the attribute of a shadowed cell. The comparison gives a bool, so
  // a cell that must stay clear is checked as strictly as one that must be dark.
  for (const Cell& c : cells) EXPECT_EQ(attr(c.x, c.y) == 0x08, c.shadow) << c.x << "," << c.y;

  // Colours: the focused button, the others, the hot-key letters.
  const uint8_t focused = attr_of(colour_of(control_of(d, ID_OK), 1));
  // The second argument of colour_of picks one of the window's colour pairs: for a button 0 is the
  // plain look, 1 the focused one and 3 the hot-key letter. attr_of packs the pair into a screen
  // attribute, background in the high bits.
  const uint8_t plain = attr_of(colour_of(control_of(d, ID_CANCEL), 0));
  const uint8_t hot = attr_of(colour_of(control_of(d, ID_CANCEL), 3));
  // Guards the checks below: if both looks had the same colours, they could not tell a focused
  // button from a plain one.
  EXPECT_NE(focused, plain);
  // Controls are placed inside the frame, one column and one row in. Ok is at 12 + 1 + 6 = 19 and
  // Cancel at 12 + 1 + 38 = 51, both on row 7 + 1 + 7 = 15. Cancel's text opens with a blank,
  // which puts its C at 52.
  EXPECT_EQ(attr(19, 15), focused);
  EXPECT_EQ(attr(51, 15), plain);
  EXPECT_EQ(attr(52, 15), hot);  // the C of Cancel
  EXPECT_EQ(attr(15, 9), attr_of(colour_of(d, 0)));
}

TEST_F(TextuiTest, WholeTitleIsCentredWithItsBlanks) {
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kError, false, recording_proc, &d));
  // 60 wide at column 10: the bar runs from 11 over 58 columns; the 46
  // characters start 6 columns in, so ERROR! stands left of the middle.
  EXPECT_EQ(top_of(d), 8);
  EXPECT_EQ(screen_line(10, 8, 60), "╔ ≡    ERROR!                                              ╗");

  // An empty title still gives a title bar: row 0 is the bar, not the frame.
  Window p = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kPath, false, recording_proc, &p));
  EXPECT_EQ(screen_line(left_of(p), top_of(p), 55), "╔ ≡                                                   ╗");
  // The templates have no field for attributes; the title bar is there even though this title is
  // empty.
  EXPECT_NE(attributes_of(p) & HASTITLEBAR, 0u);
}

// Takes no focus: a text-box class of the program's own (a display line).
int note_proc(Window w, int message, Param p1, Param p2) { return class_proc(TEXTBOX, w, message, p1, p2); }

TEST_F(TextuiTest, FocusStartsOnTheFirstControlThatTakesItAndTabFollowsTheTemplate) {
  // A class built on TEXTBOX under a number of the program's own. It shows that a derived class
  // passes on its base's refusal of the focus, so that Tab skips control 2 just as it skips the
  // static texts.
  ClassDef note;
  note.name = "NOTE";
  note.base = TEXTBOX;
  note.proc = note_proc;
  // Has to come before the first dialog_box below, because the template names class 20 for one of
  // its controls.
  ASSERT_TRUE(register_class(20, note));
  const ControlTemplate controls[] = {
      {TEXT, "Static", 1, 0, 1, 10, 1},   {20, nullptr, 1, 1, 1, 20, 2},   {EDITBOX, nullptr, 1, 2, 1, 20, 3},
      {TEXT, "More", 1, 3, 1, 10, 4},     {LISTBOX, nullptr, 1, 4, 1, 20, 5}, {BUTTON, " ~Yes ", 1, 6, 1, 5, 6},
      {BUTTON, " ~No ", 10, 6, 1, 4, 7},
  };
  const DialogTemplate tpl = {"focus", "Focus", -1, -1, 10, 40, controls};
  struct Case {
    const char* name;
    // Pushed one after another into a fresh dialog whose focus is on control 3. The stops are 3,
    // 5, 6 and 7, so four Tabs lead through 5, 6 and 7 back to 3, and one Shift-Tab from 3 wraps
    // to 7.
    std::vector<int> keys;
    int focused;
  } cases[] = {
      {"at first", {}, 3},
      {"Tab passes over the static text", {KEY_TAB}, 5},
      {"Tab twice", {KEY_TAB, KEY_TAB}, 6},
      {"Tab wraps over both text kinds", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB}, 3},
      {"Shift-Tab goes back to the last", {KEY_SHIFT_TAB}, 7},
      {"Shift-Tab twice", {KEY_SHIFT_TAB, KEY_SHIFT_TAB}, 6},
      {"there and back", {KEY_TAB, KEY_TAB, KEY_SHIFT_TAB}, 5},
  };
  for (const Case& c : cases) {
    Window d = nullptr;
    ASSERT_TRUE(dialog_box(nullptr, tpl, false, recording_proc, &d)) << c.name;
    // The keys are queued first and a single pass then handles them all, so the focus is checked
    // after the last key, not in between.
    for (int key : c.keys) memory().push_key(key);
    dispatch_pass();
    EXPECT_EQ(focus_window(), control_of(d, c.focused)) << c.name;
    // Forced, because an unforced close would be turned into a Cancel and leave the dialog
    // standing until a later pass.
    close_window(d, true);
  }
}

TEST_F(TextuiTest, KeysBecomeCommandsOfTheDialog) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    // The p1 and p2 of the MSG_COMMAND messages in order of arrival. A p2 of 0 is a command from a
    // button or key; another value is a notification from the control named by p1, such as the
    // edit box reporting a change for each letter typed.
    std::vector<std::pair<Param, Param>> commands;
  } cases[] = {
      {"Esc cancels", {KEY_ESC}, {{ID_CANCEL, 0}}},
      {"Alt with the marked letter presses that button", {screen::alt_key('c')}, {{ID_CANCEL, 0}}},
      {"from the edit field too", {screen::alt_key('B')}, {{ID_BACK, 0}}},
      {"Enter in the edit field is OK", {KEY_ENTER}, {{ID_OK, 0}}},
      {"Enter presses the focused button", {KEY_TAB, KEY_TAB, KEY_ENTER}, {{ID_BACK, 0}}},
      {"so does Space", {KEY_TAB, KEY_TAB, KEY_TAB, KEY_SPACE}, {{ID_CANCEL, 0}}},
      {"Alt with a letter no button has", {screen::alt_key('z')}, {}},
      {"typing is no command", {screen::char_key('o'), screen::char_key('k')}, {{ID_PATH, NOTIFY_EDIT_CHANGED}, {ID_PATH, NOTIFY_EDIT_CHANGED}}},
  };
  for (const Case& c : cases) {
    seen().clear();
    Window d = nullptr;
    ASSERT_TRUE(dialog_box(nullptr, kPath, false, recording_proc, &d)) << c.name;
    // The Tab counts in the table start from here: two Tabs reach Backup, three reach Cancel.
    // Enter in the edit box still gives ID_OK, although the Ok button does not have the focus.
    EXPECT_EQ(focus_window(), control_of(d, ID_PATH)) << c.name;
    for (int key : c.keys) memory().push_key(key);
    dispatch_pass();
    // Compares the whole list, so an extra command fails the case as well as a missing one. That
    // is what gives the Alt+Z case its meaning: its list must stay empty.
    EXPECT_EQ(commands_seen(), c.commands) << c.name;
    close_window(d, true);
  }
}

TEST_F(TextuiTest, ModalDialogAnswersOkOnlyForOk) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool ok;
  } cases[] = {
      {"Enter on the first button", {KEY_ENTER}, true},
      {"Alt+C", {screen::alt_key('c')}, false},
      {"Esc", {KEY_ESC}, false},
      {"a button that is no answer, then OK", {screen::alt_key('b'), screen::alt_key('o')}, true},
  };
  for (const Case& c : cases) {
    seen().clear();
    // The input has to be scripted before the call, since a modal dialog_box does not return until
    // its loop has ended and the test gets no turn in between.
    when_waiting(c.keys);
    // The result is true for ID_OK and false for Cancel, whether that came from the button or from
    // Esc. In the last case Alt+B gives a command that ends nothing, so the loop runs on until
    // Alt+O answers it.
    EXPECT_EQ(dialog_box(nullptr, kDisk, true, recording_proc), c.ok) << c.name;
  }
  // Fails if a dialog ended before it had taken all the input meant for it, which the returned
  // answers alone would not show.
  EXPECT_TRUE(all_steps_taken());
  EXPECT_EQ(focus_window(), nullptr);
  // Each dialog was closed when its loop ended.
  EXPECT_EQ(screen::row_text(7), std::string(80, ' '));
}

TEST_F(TextuiTest, ModalDialogFillsOnCreateAndShowsWhileItWaits) {
  std::string shown;
  // The picture has to be taken from inside the wait, because the dialog is gone from the screen
  // once dialog_box returns. The step is queued ahead of Enter, so it sees the dialog after
  // MSG_CREATE has filled it and before it is answered.
  when_waiting([&] { shown = screen_picture(12, 7, 55, 11); }, {KEY_ENTER});
  auto proc = [](Window d, int message, Param p1, Param p2) {
    if (message == MSG_CREATE) {
      // The default handling goes first and the changes build on it; its result is kept and
      // returned, so the procedure does not alter the outcome of the creation.
      int result = default_proc(d, message, p1, p2);
      // Taking CONTROLBOX away at this point is early enough for the first drawing: the expected
      // picture has a plain bar where the control box would be.
      clear_attributes(d, MOVEABLE | CONTROLBOX);
      // 0x10 is the right-pointing triangle of the PC character set, a glyph here and not a
      // control code.
      put_item_text(d, ID_LABEL, "\x10 Disk 1");
      put_item_text(d, ID_DRIVE, "A");
      return result;
    }
    return default_proc(d, message, p1, p2);
  };
  EXPECT_TRUE(dialog_box(nullptr, kDisk, true, proc));
  // Filled, and without the control box it took away.
  EXPECT_EQ(shown, R"(
╔                     Insert disk                     ╗
║                                                     ║
║  Please insert the disk labeled:                    ║
║                                                     ║
║  ► Disk 1                                           ║
║                                                     ║
║  Into drive A                                       ║
║                                                     ║
║         Ok   ▄        Backup ▄        Cancel ▄      ║
║       ▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀        ▀▀▀▀▀▀▀▀      ║
╚═════════════════════════════════════════════════════╝
)");
}

// The two procedures of the next test are lambdas without captures, so the inner one reaches the
// outer window through this variable. It has to be set before the pass that delivers MSG_USER.
Window g_outer = nullptr;

TEST_F(TextuiTest, PassOfAModalDialogEndsOnTheEndDialogMessage) {
  // An outer window opens the dialog on a message. The dialog's OK posts a
  // message behind its end-dialog message: the dialog's own pass stops at
  // the end, and the outer pass delivers the rest after the dialog closed.
  auto opener = [](Window w, int message, Param p1, Param p2) {
    seen().push_back({w, message, p1, p2});
    // Runs a whole modal loop inside the delivery of one message: this procedure does not go on to
    // its default handling until the dialog has been answered and closed.
    if (message == MSG_USER) dialog_box(w, kDisk, true, [](Window d, int m, Param a, Param b) {
        // The order matters. The default handling of ID_OK queues MSG_END_DIALOG, and the post
        // after it therefore lands behind that message. With the two swapped, the dialog's own
        // pass would deliver MSG_USER + 1 before it ended.
        int result = recording_proc(d, m, a, b);
        if (m == MSG_COMMAND && a == ID_OK) post_message(g_outer, MSG_USER + 1);
        return result;
      });
    return default_proc(w, message, p1, p2);
  };
  Window outer = create_window(NORMAL, nullptr, 0, 0, 25, 80, nullptr, nullptr, opener, 0);
  ASSERT_NE(outer, nullptr);
  g_outer = outer;
  ASSERT_TRUE(post_message(outer, MSG_USER));
  // Set up before the pass, because the dialog opens and waits inside dispatch_pass.
  when_waiting({KEY_ENTER});
  EXPECT_TRUE(dispatch_pass());
  EXPECT_TRUE(all_steps_taken());
  std::vector<int> order;
  // Keeps just the messages that show the order. The outer window's own MSG_DESTROY is left out,
  // so a destroy in the list is the dialog's, and its place before MSG_USER + 1 proves that the
  // dialog had closed by then.
  for (const Seen& s : seen())
    if (s.message == MSG_USER || s.message == MSG_USER + 1 || s.message == MSG_END_DIALOG ||
        (s.message == MSG_DESTROY && s.window != outer))
      order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<int>{MSG_USER, MSG_END_DIALOG, MSG_DESTROY, MSG_USER + 1}));

  // A pass stops at the end-dialog message; the rest waits for the next.
  seen().clear();
  ASSERT_TRUE(post_message(outer, MSG_END_DIALOG));
  ASSERT_TRUE(post_message(outer, MSG_USER + 2));
  // A false result tells the caller that the pass met MSG_END_DIALOG. MSG_USER + 2 is still
  // queued, neither delivered nor lost, and the next pass brings it and returns true.
  EXPECT_FALSE(dispatch_pass());
  EXPECT_EQ(messages_seen(outer), std::vector<int>{MSG_END_DIALOG});
  EXPECT_TRUE(dispatch_pass());
  EXPECT_EQ(messages_seen(outer), (std::vector<int>{MSG_END_DIALOG, MSG_USER + 2}));
}

TEST_F(TextuiTest, NonModalDialogStaysThroughPassesAndClosesItselfOnCancel) {
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d));
  EXPECT_EQ(focus_window(), control_of(d, ID_OK));
  // Passes without input return true and leave the dialog open; it needs no loop of its own, just
  // the program's regular passes.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(dispatch_pass());
  EXPECT_TRUE(is_window(d));
  // Drops the messages of creation and of the idle passes, so the lists below hold what Alt+C
  // caused and nothing older.
  seen().clear();
  memory().push_key(screen::alt_key('c'));
  // One pass is enough for the whole chain: the key becomes the command ID_CANCEL, and the default
  // handling of that command closes the dialog. The pass still returns true, since closing a
  // non-modal dialog does not end the program's loop.
  EXPECT_TRUE(dispatch_pass());
  EXPECT_FALSE(is_window(d));
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{ID_CANCEL, 0}}));
  std::vector<int> last;
  // The command and the key messages are filtered out, which leaves the closing itself: MSG_CLOSE
  // comes before MSG_DESTROY.
  for (const Seen& s : seen())
    if (s.window == d && s.message != MSG_COMMAND && s.message != MSG_KEYBOARD) last.push_back(s.message);
  EXPECT_EQ(last, (std::vector<int>{MSG_CLOSE, MSG_DESTROY}));
  EXPECT_EQ(row(7), std::string(80, ' '));  // uncovered again
}

TEST_F(TextuiTest, CloseWithoutForceIsACancelAndAForcedCloseIsNot) {
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d));
  // An unforced close gives the procedure its chance to see a Cancel first. The window lives until
  // the next pass delivers that command, so a caller must not take it as gone when close_window
  // returns.
  close_window(d, false);
  EXPECT_TRUE(is_window(d));  // refused: it becomes a Cancel
  EXPECT_TRUE(dispatch_pass());
  EXPECT_FALSE(is_window(d));
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{ID_CANCEL, 0}}));

  seen().clear();
  ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d));
  // Cleared again after the dialog has been made. Otherwise its creation messages would come
  // before MSG_CLOSE, and the check of seen()[0] below would look at the wrong entry.
  seen().clear();
  close_window(d, true);
  EXPECT_FALSE(is_window(d));
  // A Cancel queued by the forced close would be delivered here; without this pass the empty list
  // below would prove nothing.
  EXPECT_TRUE(dispatch_pass());
  EXPECT_TRUE(commands_seen().empty());
  ASSERT_EQ(messages_seen(d), (std::vector<int>{MSG_CLOSE, MSG_DESTROY}));
  // MSG_CLOSE carries the force flag in p1, which is how a procedure can tell a forced close from
  // a request.
  EXPECT_EQ(seen()[0].p1, 1);
}

TEST_F(TextuiTest, ListBoxMovesScrollsAndReports) {
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kList, false, recording_proc, &d));
  Window list = control_of(d, ID_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(focus_window(), list);
  char line[16];
  for (int i = 0; i < 12; ++i) {
    std::snprintf(line, sizeof line, "Line %02d", i);
    // On a list box put_item_text adds a line at the end; on a static line or an edit box it
    // replaces the text.
    put_item_text(d, ID_LIST, line);
  }
  set_list_selection(d, ID_LIST, 1);
  EXPECT_EQ(list_selection(d, ID_LIST), 1);
  // The record has not been cleared since the dialog was made, so this also shows that filling the
  // list sends no notification.
  EXPECT_TRUE(commands_seen().empty());  // a set selection is no move of the user's

  // Ten rows with a frame of their own: eight lines show, and a scroll bar
  // on the right frame.
  const int x = left_of(list), y = top_of(list);
  EXPECT_EQ(screen_picture(x, y, 40, 10), R"(
┌──────────────────────────────────────┐
│Line 00                               ▲
│Line 01                               ▓
│Line 02                               ░
│Line 03                               ░
│Line 04                               ░
│Line 05                               ░
│Line 06                               ░
│Line 07                               ▼
└──────────────────────────────────────┘
)");
  EXPECT_EQ(attr(x + 1, y + 2), attr_of(colour_of(list, 1)));  // the highlight, focused
  EXPECT_EQ(attr(x + 1, y + 1), attr_of(colour_of(list, 0)));

  struct Case {
    const char* name;
    // The cases share one dialog and each starts where the one before it stopped, so their order
    // is part of the test; a case put in between changes the start of those after it.
    std::vector<int> keys;
    int selection;
    // The list scrolls just far enough to keep the selection in view. With eight lines shown, End
    // selects 11 and puts 11 - 7 = 4 on top; PgUp then goes to 11 - 8 = 3, which lies above the
    // view and becomes the top line.
    const char* first_shown;
    std::vector<std::pair<Param, Param>> notes;
  } cases[] = {
      {"Down", {KEY_DOWN}, 2, "Line 00", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Up", {KEY_UP}, 1, "Line 00", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Up at the top stays", {KEY_HOME, KEY_UP}, 0, "Line 00", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"End scrolls", {KEY_END}, 11, "Line 04", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Down at the end stays", {KEY_DOWN}, 11, "Line 04", {}},
      {"PgUp moves a page", {KEY_PGUP}, 3, "Line 03", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"PgDn moves a page", {KEY_PGDN}, 11, "Line 04", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Home", {KEY_HOME}, 0, "Line 00", {{ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Down past the last row scrolls one", {KEY_PGDN, KEY_DOWN}, 9, "Line 02",
       {{ID_LIST, NOTIFY_LB_SELECTION}, {ID_LIST, NOTIFY_LB_SELECTION}}},
      {"Enter chooses", {KEY_ENTER}, 9, "Line 02", {{ID_LIST, NOTIFY_LB_SELECTION}, {ID_LIST, NOTIFY_LB_CHOOSE}}},
  };
  for (const Case& c : cases) {
    seen().clear();
    for (int key : c.keys) memory().push_key(key);
    dispatch_pass();
    EXPECT_EQ(list_selection(d, ID_LIST), c.selection) << c.name;
    EXPECT_EQ(at(x + 1, y + 1, 7), c.first_shown) << c.name;
    EXPECT_EQ(commands_seen(), c.notes) << c.name;
  }
  char chosen[8];
  // The last argument counts characters without the ending zero, so 7 goes with a buffer of 8. For
  // a list box the text is that of the selected line.
  get_item_text(d, ID_LIST, chosen, 7);
  EXPECT_STREQ(chosen, "Line 09");
  EXPECT_EQ(screen_picture(x, y, 40, 10), R"(
┌──────────────────────────────────────┐
│Line 02                               ▲
│Line 03                               ░
│Line 04                               ░
│Line 05                               ░
│Line 06                               ▓
│Line 07                               ░
│Line 08                               ░
│Line 09                               ▼
└──────────────────────────────────────┘
)");

  // The mouse picks a line; a double click chooses it.
  seen().clear();
  memory().push_mouse(screen::MouseAction::press, x + 5, y + 3);
  memory().push_mouse(screen::MouseAction::release, x + 5, y + 3);
  dispatch_pass();
  EXPECT_EQ(list_selection(d, ID_LIST), 4);
  memory().push_mouse(screen::MouseAction::double_click, x + 5, y + 4);
  dispatch_pass();
  EXPECT_EQ(list_selection(d, ID_LIST), 5);
  // The single click reports a selection alone. The double click reports its new selection before
  // the choice, so a procedure that handles NOTIFY_LB_CHOOSE finds the selection already moved.
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{ID_LIST, NOTIFY_LB_SELECTION},
                                                                   {ID_LIST, NOTIFY_LB_SELECTION},
                                                                   {ID_LIST, NOTIFY_LB_CHOOSE}}));
}

TEST_F(TextuiTest, EditBoxEdits) {
  using screen::KEY_BACKSPACE;
  using screen::KEY_DEL;
  using screen::KEY_INS;
  using screen::KEY_LEFT;
  using screen::KEY_RIGHT;
  // Key codes made once for the table, since its rows mix plain letters with the named editing
  // keys.
  const int X = screen::char_key('X'), D = screen::char_key('D');
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* text;
  } cases[] = {
      {"typing at the end", {X}, "C:\\GAMESX"},
      {"insert at the start", {KEY_HOME, D}, "DC:\\GAMES"},
      {"overwrite after Ins", {KEY_HOME, KEY_INS, D}, "D:\\GAMES"},
      {"overwrite at the end still grows", {KEY_INS, X}, "C:\\GAMESX"},
      {"Backspace twice", {KEY_BACKSPACE, KEY_BACKSPACE}, "C:\\GAM"},
      {"Backspace at the start", {KEY_HOME, KEY_BACKSPACE}, "C:\\GAMES"},
      {"Del at the start", {KEY_HOME, KEY_DEL}, ":\\GAMES"},
      {"Del at the end", {KEY_DEL}, "C:\\GAMES"},
      {"Left twice and Backspace", {KEY_LEFT, KEY_LEFT, KEY_BACKSPACE}, "C:\\GAES"},
      {"Home, Right, Backspace", {KEY_HOME, KEY_RIGHT, KEY_BACKSPACE}, ":\\GAMES"},
      {"End after Home", {KEY_HOME, KEY_END, X}, "C:\\GAMESX"},
  };
  for (const Case& c : cases) {
    Window d = nullptr;
    ASSERT_TRUE(dialog_box(nullptr, kPath, false, recording_proc, &d)) << c.name;
    // Setting the text leaves the cursor behind the last character, which is where the keys of a
    // case begin. Two Lefts from position 8 stop at 6, and Backspace then removes the M at
    // position 5, giving C:\GAES.
    put_item_text(d, ID_PATH, "C:\\GAMES");
    for (int key : c.keys) memory().push_key(key);
    dispatch_pass();
    char text[80];
    // 79 characters at most plus the ending zero fill the 80 bytes, and 79 is also the longest
    // text an edit box holds.
    get_item_text(d, ID_PATH, text, 79);
    EXPECT_STREQ(text, c.text) << c.name;
    Window edit = control_of(d, ID_PATH);
    // Checks the screen as well as the stored text. After a deletion the old last letter must be
    // blanked out, or it would still show in the field's 48 columns.
    EXPECT_EQ(screen_line(left_of(edit), top_of(edit), 48), c.text) << c.name;
    close_window(d, true);
  }
}

TEST_F(TextuiTest, EditBoxScrollsTheTextAndKeepsItsLimit) {
  // Ten columns for a text of up to 79 characters, so typing soon runs past the right edge and the
  // field has to scroll.
  const ControlTemplate controls[] = {{EDITBOX, nullptr, 1, 1, 1, 10, ID_PATH}};
  const DialogTemplate tpl = {"narrow", "", -1, -1, 5, 20, controls};
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, tpl, false, recording_proc, &d));
  Window edit = control_of(d, ID_PATH);
  memory().push_keys("ABCDEFGHIJKLMNO");
  dispatch_pass();
  // Fifteen characters in ten columns: the cursor stays in view after the O.
  EXPECT_EQ(at(left_of(edit), top_of(edit), 10), "GHIJKLMNO ");
  EXPECT_TRUE(screen::cursor_visible());
  // The cursor stands at position 15, behind the O, and needs a column of its own. The view
  // therefore starts at 15 - 9 = 6, the G, and leaves a blank in the last column.
  EXPECT_EQ(screen::cursor_x(), left_of(edit) + 9);
  memory().push_key(screen::KEY_HOME);
  dispatch_pass();
  EXPECT_EQ(at(left_of(edit), top_of(edit), 10), "ABCDEFGHIJ");
  EXPECT_EQ(screen::cursor_x(), left_of(edit));

  // At most 79 characters: the next one is refused with a beep.
  const std::string full(79, 'x');
  // Two characters over the limit: setting a text cuts it to 79 without complaint, whereas typing
  // at the limit is refused with a beep.
  put_item_text(d, ID_PATH, (full + "yz").c_str());
  // Counted from here, so that beeps from earlier in the test do not matter.
  const int beeps = memory().beeps();
  memory().push_key(screen::char_key('q'));
  dispatch_pass();
  EXPECT_EQ(text_of(edit), full);
  EXPECT_EQ(memory().beeps(), beeps + 1);

  char small[5];
  // A buffer smaller than the text gets its beginning, cut to 4 characters and ended with a zero
  // in the fifth byte.
  get_item_text(d, ID_PATH, small, 4);
  EXPECT_STREQ(small, "xxxx");
}

TEST_F(TextuiTest, MouseClickPressesAButtonAndAModalDialogHoldsTheMouse) {
  Window below = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kPath, false, recording_proc, &below));
  Window cancel = control_of(below, ID_CANCEL);
  const int cx = left_of(cancel) + 2, cy = top_of(cancel);
  memory().push_mouse(screen::MouseAction::press, cx, cy);
  memory().push_mouse(screen::MouseAction::release, cx, cy);
  dispatch_pass();
  // A mouse press gives the same command as the hot key, and the default handling then closes this
  // non-modal dialog just the same.
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{ID_CANCEL, 0}}));
  EXPECT_FALSE(is_window(below));

  // With a modal dialog running, a press on a window outside it does nothing.
  ASSERT_TRUE(dialog_box(nullptr, kError, false, recording_proc, &below));
  Window ok = control_of(below, ID_OK);
  seen().clear();
  // Button 77 is at column 0 + 1 + 1 = 2 and row 2, which is where the second press goes. Its
  // command is no answer, so the modal dialog keeps running after it.
  const ControlTemplate controls[] = {{BUTTON, " ~Go ", 1, 1, 1, 4, 77}};
  const DialogTemplate small = {"small", "", 0, 0, 4, 10, controls};
  // Both presses are pushed while the modal loop waits. The first aims at the other dialog's Ok,
  // the second at the modal dialog's own button, which shows that the mouse works at all and that
  // the first press was dropped for its place.
  when_waiting([&] {
    memory().push_mouse(screen::MouseAction::press, left_of(ok) + 1, top_of(ok));
    memory().push_mouse(screen::MouseAction::press, 2, 2);  // the Go button
  }, {});
  // A separate step, so Esc comes at a later wait, after both presses have been handled.
  when_waiting({KEY_ESC});
  EXPECT_FALSE(dialog_box(nullptr, small, true, recording_proc));
  // Both dialogs record into the same log, so a command from the Ok button underneath would appear
  // here. No release was sent: the press alone gives command 77.
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{77, 0}, {ID_CANCEL, 0}}));
  EXPECT_TRUE(is_window(below));
}

TEST_F(TextuiTest, MouseDragsAMovableDialogByItsTitleBarOnly) {
  struct Case {
    const char* name;
    bool movable;
    // Row 0 is the title bar, but its end cells belong to the frame, so a grab at column 0 does
    // not move the box.
    int grab_x, grab_y;  // from the dialog's top left
    int moved_x, moved_y;
  } cases[] = {
      {"by the title bar", true, 20, 0, 5, 2},
      {"not by its body", true, 20, 2, 0, 0},
      {"not by a corner of the frame", true, 0, 0, 0, 0},
      {"not once the attribute is gone", false, 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Window d = nullptr;
    ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d)) << c.name;
    // The attribute can be taken away from a dialog that is already open, and the next press
    // respects it.
    if (!c.movable) clear_attributes(d, MOVEABLE);
    // Taken before the drag, because left_of and top_of change with it. The box follows the
    // distance from the grab point: pressed at 32,7 and released at 37,9, it goes from 12,7 to
    // 17,9.
    const int x = left_of(d) + c.grab_x, y = top_of(d) + c.grab_y;
    memory().push_mouse(screen::MouseAction::press, x, y);
    memory().push_mouse(screen::MouseAction::move, x + 3, y + 1);
    memory().push_mouse(screen::MouseAction::move, x + 5, y + 2);
    memory().push_mouse(screen::MouseAction::release, x + 5, y + 2);
    memory().push_mouse(screen::MouseAction::move, x + 9, y + 4);  // released: no more moving
    dispatch_pass();
    EXPECT_EQ(left_of(d), 12 + c.moved_x) << c.name;
    EXPECT_EQ(top_of(d), 7 + c.moved_y) << c.name;
    // The controls go along, and the screen shows the box where it is now.
    EXPECT_EQ(left_of(control_of(d, ID_OK)), 19 + c.moved_x) << c.name;
    EXPECT_EQ(at(19 + c.moved_x, 15 + c.moved_y, 8), "   Ok   ") << c.name;
    // The screen text comes back as raw PC character codes here; 0xC9 is the double-line upper
    // left corner. It shows that the frame was redrawn at the new place, not just the stored
    // position changed.
    EXPECT_EQ(at(12 + c.moved_x, 7 + c.moved_y, 1), "\xC9") << c.name;
    close_window(d, true);
  }
}

TEST_F(TextuiTest, ItemTextOperations) {
  Window d = nullptr;
  ASSERT_TRUE(dialog_box(nullptr, kDisk, false, recording_proc, &d));
  Window label = control_of(d, ID_LABEL);
  // The text of a static line replaces the old one, "~" included as it is.
  put_item_text(d, ID_LABEL, "A rather long first text");
  // Shorter than the text before it, so leftovers of the long line would show up in the check of
  // the 48 columns.
  put_item_text(d, ID_LABEL, "~Short");
  EXPECT_EQ(screen_line(15, 11, 48), "~Short");
  EXPECT_EQ(text_of(label), "~Short\n");  // kept with a line feed, as a text box keeps it
  char out[80];
  // The line feed the text box keeps at the end is not handed out, so a caller gets back what it
  // put in.
  get_item_text(d, ID_LABEL, out, 79);
  EXPECT_STREQ(out, "~Short");
  get_item_text(d, ID_LABEL, out, 3);
  EXPECT_STREQ(out, "~Sh");

  // An id the template lacks changes nothing.
  std::array<std::string, screen::kRows> before;
  for (int y = 0; y < screen::kRows; ++y) before[static_cast<size_t>(y)] = row(y);
  put_item_text(d, 20, "nothing");
  set_list_selection(d, 20, 1);
  // A known content beforehand shows that get_item_text leaves the buffer alone for an unknown id.
  // A caller has to give the buffer a value first if the id may be missing.
  std::strcpy(out, "kept");
  get_item_text(d, 20, out, 79);
  EXPECT_STREQ(out, "kept");
  // -1 means no selection and is also the answer for an id without a control.
  EXPECT_EQ(list_selection(d, 20), -1);
  for (int y = 0; y < screen::kRows; ++y) EXPECT_EQ(row(y), before[static_cast<size_t>(y)]) << y;
  // Two static texts in the template carry id 0, yet none is found: 0 marks a control that is not
  // meant to be looked up.
  EXPECT_EQ(control_of(d, 0), nullptr);
  // A control points back to its own row in the caller's table, not to a copy. Row 4 is the one
  // with ID_LABEL, so reordering kDiskControls has to change this index too.
  EXPECT_EQ(control_template(label), &kDiskControls[4]);
  EXPECT_EQ(control_template(d), nullptr);
}

// The way the installer runs its dialogs: a command to the application
// window, whose procedure runs the dialog modally inside the pass.
const ControlTemplate kMessageControls[] = {
    {BUTTON, "   ~Ok   ", 25, 4, 1, 8, ID_OK},
    {TEXT, nullptr, 2, 1, 1, 56, 8},
};
// The button stands before the text in the table although it is lower in the box; the row order
// sets the focus order, while the coordinates set the place.
const DialogTemplate kMessage = {"message", "", -1, -1, 8, 60, kMessageControls};

int app_proc(Window w, int message, Param p1, Param p2) {
  // The call returns when the dialog has been answered, so the default handling of the command
  // runs after the dialog is gone. The answer is not used; other messages go straight to the
  // default handling.
  if (message == MSG_COMMAND && p1 == 2005) dialog_box(w, kMessage, true, recording_proc);
  return default_proc(w, message, p1, p2);
}

TEST_F(TextuiTest, ApplicationWindowRunsAModalDialogOnACommand) {
  Window app =
      create_window(APPLICATION, "App", 0, 0, -1, -1, nullptr, nullptr, app_proc, HASBORDER | HASSTATUSBAR);
  // Gives the application window the focus before the dialog opens, so the last check can tell
  // that closing the dialog returns the focus to its former holder. The pass is needed because a
  // posted message waits in the queue.
  post_message(app, MSG_SETFOCUS, true, 0);
  dispatch_pass();
  when_waiting({screen::KEY_ENTER});
  post_message(app, MSG_COMMAND, 2005, 0);
  // The outer pass contains the dialog's whole loop. It returns true although a MSG_END_DIALOG
  // came by, because the dialog's own inner pass took that message.
  EXPECT_TRUE(dispatch_pass());
  EXPECT_TRUE(all_steps_taken());
  // app_proc does not record what it sees, so command 2005 is absent and the list holds the
  // dialog's Ok alone.
  EXPECT_EQ(commands_seen(), (std::vector<std::pair<Param, Param>>{{ID_OK, 0}}));
  EXPECT_EQ(focus_window(), app);
}

}  // namespace
