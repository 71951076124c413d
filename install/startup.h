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
// the drives from argv[0], loads and runs the script (the first argument
// that is no option, else "install.s"), gives the terminal back and prints
// the closing text on standard output. A script that does not load gets its
// message there and one line on standard error that says why; a terminal
// that cannot show the screen is refused on standard error before anything
// runs. --help and --version print and return without a screen. --record
// records the keys on the backend, --keys replays them without it
// (session.h), --log writes the install log. 0, except with --keys (0 at
// END, 1 without, 3 when the keys ran out) and for a wrong command line (2).
int installer_main(int argc, char** argv, const BackendOpener& open_backend);
