#include "platform/screen/curses_port.h"

#include <curses.h>
#include <term.h>
#include <langinfo.h>

#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace curses_port {
namespace {

FILE* g_tty = nullptr;
SCREEN* g_screen = nullptr;
// The size the terminal last gave; curses may hold another when LINES or
// COLUMNS say so.
unsigned short g_rows = 0, g_cols = 0;

// Wide characters need a UTF-8 character type; the user's own comes first.
void choose_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
}

// Terminals send these keys in either cursor mode; terminfo names only one.
void define_extra_keys() {
  struct Extra {
    const char* seq;
    int key;
  };
  static constexpr Extra kExtra[] = {
      {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
      {"\033[H", KEY_HOME},  {"\033[F", KEY_END},  {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
      {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},  {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
      {"\033[Z", KEY_BTAB},  {"\033OM", KEY_ENTER},
  };
  for (const Extra& e : kExtra) define_key(e.seq, e.key);
}

// Asks terminfo before curses is started: curses takes a terminal that
// cannot place the cursor (TERM=dumb) and then shows nothing, and it does
// not free what it read for a terminal it refuses. True when `term` can
// show the screen, else `refusal` says why.
bool can_show_screen(const char* term, int fd, std::string& refusal) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK) {
    refusal = status < 0 ? "no terminfo database to look up the terminal '" + std::string(term) + "' (TERM)"
                         : "unknown terminal type '" + std::string(term) + "' (TERM)";
    return false;
  }
  char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!addressable) {
    refusal = "the terminal '" + std::string(term) + "' (TERM) cannot place the cursor, so it cannot show the screen";
    return false;
  }
  return true;
}

}  // namespace

bool open(const char* term, int esc_delay_ms, std::string& refusal) {
  if (term == nullptr || *term == '\0') {
    refusal = "TERM is not set, so the terminal cannot be told how to draw the screen";
    return false;
  }
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) {
    refusal = std::string("no terminal to draw the screen on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  if (!can_show_screen(term, fileno(tty), refusal)) {
    std::fclose(tty);
    return false;
  }
  choose_locale();
  SCREEN* scr = newterm(term, tty, tty);
  if (scr == nullptr) {
    refusal = std::string("the terminal '") + term + "' (TERM) could not be opened";
    std::fclose(tty);
    return false;
  }
  g_tty = tty;
  g_screen = scr;
  set_term(scr);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(esc_delay_ms);
  define_extra_keys();
  winsize ws;
  if (ioctl(fileno(tty), TIOCGWINSZ, &ws) == 0) {
    g_rows = ws.ws_row;
    g_cols = ws.ws_col;
  }
  mouseinterval(0);  // the backend finds double clicks itself, so presses come at once
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | REPORT_MOUSE_POSITION,
            nullptr);
  return true;
}

void close() {
  if (g_screen == nullptr) return;
  end();
  delscreen(g_screen);
  std::fclose(g_tty);
  g_screen = nullptr;
  g_tty = nullptr;
}

int colours() { return COLORS; }
int colour_pairs() { return COLOR_PAIRS; }
bool start_colours() { return has_colors() && start_color() == OK; }
void init_pair(short pair, short foreground, short background) { ::init_pair(pair, foreground, background); }

int rows() { return LINES; }
int cols() { return COLS; }

static attr_t attrs_of(unsigned style) {
  attr_t a = A_NORMAL;
  if (style & bold) a |= A_BOLD;
  if (style & reverse) a |= A_REVERSE;
  return a;
}

void put(int y, int x, char32_t ch, unsigned style, short pair) {
  wchar_t text[2] = {static_cast<wchar_t>(ch), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs_of(style), pair, nullptr);
  // The bottom right cell is written too: without scrolling curses keeps it.
  mvwadd_wch(stdscr, y, x, &cc);
}

void put_text(int y, int x, const char* text, int length, unsigned style) {
  wattrset(stdscr, attrs_of(style));
  mvwaddnstr(stdscr, y, x, text, length);  // wraps onto the next rows when too wide
  wattrset(stdscr, A_NORMAL);
}

void erase() { werase(stdscr); }
void redraw_all() { clearok(curscr, TRUE); }

void place_cursor(int y, int x, bool visible) {
  if (visible) wmove(stdscr, y, x);
  curs_set(visible ? 1 : 0);
}

void refresh() { wrefresh(stdscr); }
void ring() { beep(); }

void end() {
  if (g_screen != nullptr && !isendwin()) endwin();
}

void resume() {
  reset_prog_mode();
  redraw_all();
}

namespace {

// curses learns of a new size from SIGWINCH, and a signal that comes just
// before it starts to wait goes unseen until the next key. A long wait is
// cut into slices, and after each the terminal is asked its size.
constexpr int kSizeCheckMs = 250;

struct KeyCode {
  int key;
  int in;
};
constexpr KeyCode kKeyCodes[] = {
    {KEY_RESIZE, in_resize}, {KEY_MOUSE, in_mouse},   {KEY_UP, in_up},         {KEY_DOWN, in_down},
    {KEY_LEFT, in_left},     {KEY_RIGHT, in_right},   {KEY_HOME, in_home},     {KEY_FIND, in_home},
    {KEY_END, in_end_key},   {KEY_SELECT, in_end_key}, {KEY_PPAGE, in_page_up}, {KEY_NPAGE, in_page_down},
    {KEY_IC, in_insert},     {KEY_DC, in_del},        {KEY_BTAB, in_back_tab}, {KEY_ENTER, in_enter},
    {KEY_BACKSPACE, in_backspace},
};

int input_of(int ch) {
  if (ch >= 0 && ch <= 0xFF) return ch;
  if (ch >= KEY_F(1) && ch <= KEY_F(12)) return in_f1 + (ch - KEY_F(1));
  for (const KeyCode& k : kKeyCodes)
    if (k.key == ch) return k.in;
  return in_other;
}

int key_of(int in) {
  if (in >= 0 && in <= 0xFF) return in;
  if (in >= in_f1 && in < in_f1 + 12) return KEY_F(1) + (in - in_f1);
  for (const KeyCode& k : kKeyCodes)
    if (k.in == in) return k.key;
  return ERR;
}

int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

enum class SizeCheck { same, changed, gone };

// A size the terminal has not given before goes to curses unless it already
// has it from its signal, and curses then queues KEY_RESIZE. A terminal that
// no longer answers is gone.
SizeCheck check_size() {
  winsize ws;
  if (ioctl(fileno(g_tty), TIOCGWINSZ, &ws) != 0) return SizeCheck::gone;
  if (ws.ws_row == g_rows && ws.ws_col == g_cols) return SizeCheck::same;
  g_rows = ws.ws_row;
  g_cols = ws.ws_col;
  if (ws.ws_row == 0 || ws.ws_col == 0 || (ws.ws_row == LINES && ws.ws_col == COLS)) return SizeCheck::same;
  resizeterm(ws.ws_row, ws.ws_col);
  return SizeCheck::changed;
}

}  // namespace

int read(int timeout_ms) {
  int64_t deadline = timeout_ms > 0 ? now_ms() + timeout_ms : 0;
  int early = 0;  // ERRs in a row that came well before their slice was over
  for (;;) {
    int slice = timeout_ms;
    if (timeout_ms < 0) {
      slice = kSizeCheckMs;
    } else if (timeout_ms > 0) {
      int64_t left = deadline - now_ms();
      slice = left <= 0 ? 0 : left < kSizeCheckMs ? static_cast<int>(left) : kSizeCheckMs;
    }
    int64_t started = now_ms();
    wtimeout(stdscr, slice);
    errno = 0;
    int ch = wgetch(stdscr);
    if (ch != ERR) return input_of(ch);
    bool interrupted = errno == EINTR;  // a handled signal only interrupts the wait
    SizeCheck size = check_size();
    if (size == SizeCheck::gone) return in_none;
    if (size == SizeCheck::changed) continue;
    if (timeout_ms == 0 || (timeout_ms > 0 && now_ms() >= deadline)) return in_none;
    // Input that has ended gives ERR at once, time after time.
    if (!interrupted && now_ms() - started < slice / 2) {
      if (++early >= 8) return in_none;
    } else {
      early = 0;
    }
  }
}

void unread(int in) {
  int key = key_of(in);
  if (key != ERR) ungetch(key);
}

bool read_mouse(Mouse& out) {
  MEVENT m;
  if (getmouse(&m) != OK) return false;
  out = Mouse{};
  out.x = m.x;
  out.y = m.y;
  out.button = (m.bstate & (BUTTON3_PRESSED | BUTTON3_RELEASED)) ? 2 : 1;
  out.press = (m.bstate & (BUTTON1_PRESSED | BUTTON3_PRESSED)) != 0;
  out.release = (m.bstate & (BUTTON1_RELEASED | BUTTON3_RELEASED)) != 0;
  out.move = (m.bstate & REPORT_MOUSE_POSITION) != 0;
  return true;
}

}  // namespace curses_port
