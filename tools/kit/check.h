// kit check: what the installer will do with a script, told before anyone
// installs it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kit/check_report.h"

// `kit check [--kit DIR] [--werror] SCRIPT...`, its arguments after "check".
// Findings go to `err`, then a summary line per script; --help to `out`. 0
// when no script has an error (nor, with --werror, a warning), 1 otherwise,
// 2 on wrong usage. Colour when `err` is the standard error, that is a
// terminal, and NO_COLOR is not set.
int check_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

class KitDisk;

// Checks one script file as the installer would load it (plain or LZSS) and
// prints its findings and summary. The counts of what was found.
Tally check_file(const std::string& path, KitDisk* kit, std::ostream& err, bool colour);

// The same for a script text already loaded, shown under `name`.
Tally check_text(const std::string& name, std::string_view text, KitDisk* kit, std::ostream& err, bool colour);
