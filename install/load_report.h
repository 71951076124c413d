// Why the installer's script did not load, in one line for standard error:
// the name as DOS saw it, the reason, and where it was looked for.
#pragma once

#include <string>

#include "format/load_file.h"

// "INSTALL.S: not found on drive A: (/home/ann/kit)", without the program's
// name and the line end. Reads the drive table as the failed load left it.
std::string load_report(const std::string& name, const LoadFailure& failure);
