#include "platform/screen/keys.h"

#include <cctype>

namespace screen {
namespace {

// The US keyboard: each printable character and the scan code of the key
// that types it, shifted or not.
struct KeyOfChar {
  char c;
  uint8_t scan;
};
constexpr KeyOfChar kPunctuation[] = {
    {'1', 0x02}, {'!', 0x02}, {'2', 0x03}, {'@', 0x03}, {'3', 0x04}, {'#', 0x04}, {'4', 0x05},
    {'$', 0x05}, {'5', 0x06}, {'%', 0x06}, {'6', 0x07}, {'^', 0x07}, {'7', 0x08}, {'&', 0x08},
    {'8', 0x09}, {'*', 0x09}, {'9', 0x0A}, {'(', 0x0A}, {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C},
    {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D}, {'[', 0x1A}, {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B},
    {';', 0x27}, {':', 0x27}, {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B},
    {'|', 0x2B}, {',', 0x33}, {'<', 0x33}, {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},
    {' ', scan_space},
};

// Scan codes of the letters in alphabetical order.
constexpr uint8_t kLetterScan[26] = {
    scan_a, scan_b, scan_c, scan_d, scan_e, scan_f, scan_g, scan_h, scan_i,
    scan_j, scan_k, scan_l, scan_m, scan_n, scan_o, scan_p, scan_q, scan_r,
    scan_s, scan_t, scan_u, scan_v, scan_w, scan_x, scan_y, scan_z,
};

}  // namespace

uint8_t letter_scan(char letter) {
  unsigned char c = static_cast<unsigned char>(letter);
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  return 0;
}

char alt_letter(int key) {
  if (key_ascii(key) != 0 || key_scan(key) == 0) return 0;
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == key_scan(key)) return static_cast<char>('a' + i);
  return 0;
}

int char_key(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  switch (u) {
    case '\r':
    case '\n': return KEY_ENTER;
    case '\t': return KEY_TAB;
    case 27: return KEY_ESC;
    case 8:
    case 127: return KEY_BACKSPACE;
    default: break;
  }
  if (uint8_t scan = letter_scan(c)) return key_code(u, scan);
  // Ctrl with a letter gives the control code and the letter's scan code.
  if (u >= 1 && u <= 26) return key_code(u, kLetterScan[u - 1]);
  for (const KeyOfChar& k : kPunctuation)
    if (k.c == c) return key_code(u, k.scan);
  // Characters of no key (those typed through the code page) carry scan 0.
  return key_code(u, 0);
}

}  // namespace screen
