// The few curses calls of the terminal backend, behind names of their own:
// curses' macros (KEY_UP, ...) and its struct screen would clash with the
// screen library's names in one file.
#pragma once

#include <string>

namespace curses_port {

// Opens curses on /dev/tty with a UTF-8 character type, in cbreak mode
// without echo, keypad and meta on, mouse reports on. False, with `refusal`
// saying why, when there is no terminal, terminfo does not know `term`, or
// the terminal cannot place the cursor.
bool open(const char* term, int esc_delay_ms, std::string& refusal);
void close();

int colours();
int colour_pairs();
bool start_colours();
void init_pair(short pair, short foreground, short background);

int rows();
int cols();

enum Style : unsigned { plain = 0, bold = 1, reverse = 2 };
void put(int y, int x, char32_t ch, unsigned style, short pair);
void put_text(int y, int x, const char* text, int length, unsigned style);
void erase();
void redraw_all();  // the next refresh redraws the whole terminal
void place_cursor(int y, int x, bool visible);
void refresh();
void ring();

// Gives the terminal back in its normal mode (no-op when already given back)
// and takes it again.
void end();
void resume();

// Input: a byte 0-255, one of these, or in_none when the wait passed.
enum Input : int {
  in_none = -1,
  in_resize = 0x1000, in_mouse, in_up, in_down, in_left, in_right, in_home, in_end_key, in_page_up,
  in_page_down, in_insert, in_del, in_back_tab, in_enter, in_backspace, in_other,
  in_f1 = 0x1100,  // in_f1 + n - 1 for Fn, up to F12
};
// timeout_ms: 0 polls, -1 waits for ever (and in_none then means the
// terminal is gone).
int read(int timeout_ms);
// Puts back what read gave, to be read again first.
void unread(int in);

struct Mouse {
  int x = 0, y = 0;
  int button = 1;  // 1 left, 2 right
  bool press = false, release = false, move = false;
};
bool read_mouse(Mouse& out);

}  // namespace curses_port
