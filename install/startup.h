// The installer's start-up and its keyword table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "install/script/context.h"
#include "platform/screen/screen.h"

// The top-level table of the keyword tree.
const KeywordEntry* keyword_table();

// Opens the screen's backend: the terminal for the program, memory for tests.
// Null when there is none, with `refusal` saying why.
using BackendOpener = std::function<std::unique_ptr<screen::Backend>(std::string& refusal)>;

// The whole run of `install`: starts the window system on the backend, maps
// the drives from argv[0], loads and runs the script (argv[1], else
// "install.s"), gives the terminal back and prints the closing text on
// standard output. A script that does not load gets its message there and
// one line on standard error that says why; a terminal that cannot show the
// screen is refused on standard error before anything runs. --help and
// --version print and return without a screen. 0, or 2 for a wrong argument.
int installer_main(int argc, char** argv, const BackendOpener& open_backend);
