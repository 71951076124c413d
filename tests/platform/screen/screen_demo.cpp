// A small program on the terminal backend for the end-to-end tests: double
// frames, the code page's graphic characters, the 16 colours, and an echo of
// every key it reads as "key AA SS" (ASCII and scan code in hex), of every
// mouse event as "mouse ACTION BUTTON X,Y". 's' hands the terminal back for a second,
// as for a child program, and writes "outside the screen" on it meanwhile.
// 'q' ends it; then it prints "demo done" on standard output.
//   screen_demo [--pid-file PATH]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/screen/keys.h"
#include "demo_terminal.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"

namespace {

void frame(int left, int top, int right, int bottom, uint8_t attr) {
  screen::put(left, top, 0xC9, attr);
  screen::put(right, top, 0xBB, attr);
  screen::put(left, bottom, 0xC8, attr);
  screen::put(right, bottom, 0xBC, attr);
  screen::fill(left + 1, top, right - left - 1, 1, 0xCD, attr);
  screen::fill(left + 1, bottom, right - left - 1, 1, 0xCD, attr);
  screen::fill(left, top + 1, 1, bottom - top - 1, 0xBA, attr);
  screen::fill(right, top + 1, 1, bottom - top - 1, 0xBA, attr);
}

void draw() {
  screen::fill(0, 0, screen::kColumns, screen::kRows, ' ', 0x1E);
  frame(0, 0, 79, 24, 0x1B);  // the bottom right corner is drawn too
  screen::write(2, 1, "Screen demo", 0x1F);
  screen::put(2, 3, 0x10, 0x1E);
  screen::write(4, 3, "triangle", 0x1E);
  // The graphic characters of the control codes and of 0x7F.
  for (int b = 1; b < 32; ++b) screen::put(2 + b, 5, static_cast<uint8_t>(b), 0x1E);
  screen::put(34, 5, 0x7F, 0x1E);
  for (int b = 0xB0; b < 0xE0; ++b) screen::put(2 + (b - 0xB0), 6, static_cast<uint8_t>(b), 0x1E);
  for (int b = 0xE0; b < 0x100; ++b) screen::put(2 + (b - 0xE0), 7, static_cast<uint8_t>(b), 0x1E);
  // One swatch per colour: "fNN" in that foreground on black.
  for (int c = 0; c < 16; ++c) {
    char label[8];
    std::snprintf(label, sizeof label, "f%02d", c);
    screen::write(2 + c * 4, 9, label, static_cast<uint8_t>(c == 0 ? 0x70 : c));
  }
  screen::write(2, 11, "BRIGHT", 0x4E);  // yellow on red
  frame(10, 13, 40, 17, 0x1D);
  screen::write(12, 15, "inner frame", 0x1E);
  screen::set_cursor(2, 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (!attach_demo_terminal("screen_demo", argc, argv)) return 1;
  draw();
  int resizes = 0;
  std::string history;
  for (;;) {
    screen::Event e;
    if (!screen::next_event(e, -1)) break;
    if (e.type == screen::Event::Type::resize) {
      char text[32];
      std::snprintf(text, sizeof text, "resizes %d", ++resizes);
      screen::write(50, 3, text, 0x1E);
      continue;
    }
    if (e.type == screen::Event::Type::mouse) {
      char text[40];
      std::snprintf(text, sizeof text, "mouse %d %d %d,%d  ", static_cast<int>(e.mouse.action), e.mouse.button,
                    e.mouse.x, e.mouse.y);
      screen::write(50, 4, text, 0x1E);
      continue;
    }
    if (e.type != screen::Event::Type::key) continue;
    if (e.key == screen::key_code('q', screen::scan_q)) break;
    if (e.key == screen::key_code('s', screen::scan_s)) {
      screen::backend()->suspend();
      int tty = open("/dev/tty", O_WRONLY);
      if (tty >= 0) {
        const char text[] = "outside the screen\n";
        ssize_t written = ::write(tty, text, sizeof text - 1);
        (void)written;
        close(tty);
      }
      sleep(1);
      screen::backend()->resume();
    }
    char text[16];
    std::snprintf(text, sizeof text, "key %02X %02X", screen::key_ascii(e.key), screen::key_scan(e.key));
    screen::write(2, 20, text, 0x1E);
    history = std::string(text + 4) + " " + history;
    history.resize(std::min<size_t>(history.size(), 72));
    screen::write(2, 21, std::string(72, ' '), 0x1E);
    screen::write(2, 21, history, 0x1E);
  }
  screen::detach();
  std::puts("demo done");
  return 0;
}
