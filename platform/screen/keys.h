// BIOS keystrokes: an ASCII code and a scan code. Extended keys have ASCII 0.
// A key travels through the programs as one int: (scan << 8) | ascii.
#pragma once

#include <cstdint>

namespace screen {

constexpr int key_code(uint8_t ascii, uint8_t scan) { return (scan << 8) | ascii; }
constexpr uint8_t key_ascii(int key) { return static_cast<uint8_t>(key & 0xFF); }
constexpr uint8_t key_scan(int key) { return static_cast<uint8_t>((key >> 8) & 0xFF); }

// Scan codes of the PC keyboard.
enum Scan : uint8_t {
  scan_esc = 0x01, scan_backspace = 0x0E, scan_tab = 0x0F, scan_enter = 0x1C, scan_space = 0x39,
  scan_q = 0x10, scan_w, scan_e, scan_r, scan_t, scan_y, scan_u, scan_i, scan_o, scan_p,
  scan_a = 0x1E, scan_s, scan_d, scan_f, scan_g, scan_h, scan_j, scan_k, scan_l,
  scan_z = 0x2C, scan_x, scan_c, scan_v, scan_b, scan_n, scan_m,
  scan_f1 = 0x3B, scan_f2, scan_f3, scan_f4, scan_f5, scan_f6, scan_f7, scan_f8, scan_f9, scan_f10,
  scan_home = 0x47, scan_up = 0x48, scan_pgup = 0x49, scan_left = 0x4B, scan_right = 0x4D,
  scan_end = 0x4F, scan_down = 0x50, scan_pgdn = 0x51, scan_ins = 0x52, scan_del = 0x53,
};

// Keys as the programs compare them.
constexpr int KEY_ESC = key_code(27, scan_esc);
constexpr int KEY_ENTER = key_code(13, scan_enter);
constexpr int KEY_BACKSPACE = key_code(8, scan_backspace);
constexpr int KEY_TAB = key_code(9, scan_tab);
constexpr int KEY_SHIFT_TAB = key_code(0, scan_tab);
constexpr int KEY_SPACE = key_code(' ', scan_space);
constexpr int KEY_UP = key_code(0, scan_up);
constexpr int KEY_DOWN = key_code(0, scan_down);
constexpr int KEY_LEFT = key_code(0, scan_left);
constexpr int KEY_RIGHT = key_code(0, scan_right);
constexpr int KEY_HOME = key_code(0, scan_home);
constexpr int KEY_END = key_code(0, scan_end);
constexpr int KEY_PGUP = key_code(0, scan_pgup);
constexpr int KEY_PGDN = key_code(0, scan_pgdn);
constexpr int KEY_INS = key_code(0, scan_ins);
constexpr int KEY_DEL = key_code(0, scan_del);
constexpr int KEY_F1 = key_code(0, scan_f1);
constexpr int KEY_F10 = key_code(0, scan_f10);
// F11 and F12 have scan codes apart from the other function keys.
constexpr int KEY_F11 = key_code(0, 0x85);
constexpr int KEY_F12 = key_code(0, 0x86);

// Scan code of a letter key (either case), 0 for anything else.
uint8_t letter_scan(char letter);
// Alt with a letter, as the BIOS gives it: ASCII 0 and the letter's scan code.
inline int alt_key(char letter) { return key_code(0, letter_scan(letter)); }
// The letter of an Alt key (lower case), or 0.
char alt_letter(int key);
// The keystroke that types a character: its ASCII code and the scan code of
// its key on the US keyboard; '\r' and '\n' give Enter, 8 and 127 Backspace.
int char_key(char c);

}  // namespace screen
