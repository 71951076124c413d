// What a program writes to DOS standard output. Redirected (a file or a pipe)
// it goes to the real standard output. On the terminal, while a screen owns
// it, the text goes to the sink that the screen layer sets (the screen at the
// console cursor); without a sink it is written to the terminal as it is.
#pragma once

#include <functional>
#include <string_view>

namespace dos {

void console_write(std::string_view text);

// The screen layer sets a sink while it owns the terminal, and clears it
// (an empty function) when it gives the terminal back. A screen that stands
// for the terminal without one (a replay) takes the text `always`, so that
// it shows what a terminal would, wherever standard output goes.
void set_console_sink(std::function<void(std::string_view)> sink, bool always = false);

}  // namespace dos
