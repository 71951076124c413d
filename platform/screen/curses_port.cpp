#include "platform/screen/curses_port.h"

#include <curses.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace curses_port {
namespace {

FILE* g_tty = nullptr;
SCREEN* g_screen = nullptr;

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

}  // namespace

bool open(const char* term, int esc_delay_ms) {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return false;
  choose_locale();
  SCREEN* scr = newterm(term, tty, tty);
  if (scr == nullptr) {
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

int read(int timeout_ms) {
  wtimeout(stdscr, timeout_ms);
  int ch;
  // A signal that is handled and returns only interrupts the wait.
  do {
    errno = 0;
    ch = wgetch(stdscr);
  } while (ch == ERR && timeout_ms < 0 && errno == EINTR);
  if (ch == ERR) return in_none;
  if (ch >= 0 && ch <= 0xFF) return ch;
  if (ch >= KEY_F(1) && ch <= KEY_F(12)) return in_f1 + (ch - KEY_F(1));
  switch (ch) {
    case KEY_RESIZE: return in_resize;
    case KEY_MOUSE: return in_mouse;
    case KEY_UP: return in_up;
    case KEY_DOWN: return in_down;
    case KEY_LEFT: return in_left;
    case KEY_RIGHT: return in_right;
    case KEY_HOME:
    case KEY_FIND: return in_home;
    case KEY_END:
    case KEY_SELECT: return in_end_key;
    case KEY_PPAGE: return in_page_up;
    case KEY_NPAGE: return in_page_down;
    case KEY_IC: return in_insert;
    case KEY_DC: return in_del;
    case KEY_BTAB: return in_back_tab;
    case KEY_ENTER: return in_enter;
    case KEY_BACKSPACE: return in_backspace;
    default: return in_other;
  }
}

void unread(int byte) { ungetch(byte); }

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
