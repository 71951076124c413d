// The terminal backend: ncursesw on the controlling terminal (/dev/tty), so
// that standard output stays free for what the programs print there. Its
// display (display.h) shows CP437 through its Unicode table, the 16 PC
// colours with bright foregrounds, a monochrome rendering without colours.
// The grid stands centred in a larger terminal; a smaller one shows a
// message until it is large enough. The terminal is always given back: at
// the end, on an early exit and on SIGINT, SIGTERM and SIGHUP (then the
// signal ends the program as it would have). A resize repaints and also comes
// as a resize event. The mouse gives presses, releases and moves in cells of
// the grid; a second press on the same cell within 400 ms comes as the press
// followed by a double click.
#pragma once

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace screen {

// Null when there is no terminal that can show the screen: TERM unset or
// unknown to terminfo, no cursor addressing (TERM=dumb), no /dev/tty. Nothing
// is written to the terminal then, and `refusal` gets the reason in a few
// words for a message on standard error.
std::unique_ptr<Backend> open_terminal(std::string* refusal = nullptr);

// The Unicode character for a CP437 byte (the graphic forms of 0x01-0x1F and
// 0x7F included; 0 shows as a blank).
char32_t cp437_to_unicode(uint8_t byte);
// The CP437 byte that shows a Unicode character (printable ASCII and
// 0x80-0xFF only, as typed text gives them), or -1.
int unicode_to_cp437(char32_t code);

}  // namespace screen
