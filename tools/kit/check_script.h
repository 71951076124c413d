// The script checker: reads a script with the installer's own tokenizer,
// keyword tree and label search, the way its statement loop does, and
// follows every jump and both sides of every IF, so that what only a branch
// reaches is checked too. It tells what the installer will do that the text
// does not say.
#pragma once

#include <string_view>
#include <vector>

#include "tools/kit/check_kit.h"
#include "tools/kit/check_report.h"

// The findings for a script text of at most 65,535 bytes. With a kit (its
// directory as drive A:, the installer in its root), also what COPY, DECODE,
// SPAWN, BRAND, RENAME and IF SOURCE find there.
std::vector<Diagnostic> check_script(std::string_view text, KitDisk* kit);
