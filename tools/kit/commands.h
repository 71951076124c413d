// The kit tool's commands, callable in process: arguments without the
// program name; messages go to `out` and `err`. Exit codes: 0 done, 1 an
// error (named on `err` with its file), 2 wrong usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int kit_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
