// The drive table: which host directory stands for which DOS drive, the
// current drive, one current directory per drive, and the program's own path.
//
// DOS_DRIVE_X=/host/dir maps drive X (a capital letter). Without a variable for
// it, the host directory that holds the program becomes A: (or the first free
// letter) when no mapped drive holds it, and C: is the host current directory.
// The current drive at start is the mapped drive whose host directory holds
// the host current directory (the longest match; on a tie the first letter),
// else C:. Each drive starts at its root, except the current drive, which
// starts at the host current directory.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/dos/error.h"

namespace dos {

// Builds the table from the environment and the program's argv[0]. Called once
// at start; tests call it again or use configure_drives().
void init_drives(const char* argv0);

// Replaces the table: letter -> host directory. The current drive becomes
// `current` (a letter), at the root of every drive unless `cwd` gives a
// starting directory for the current drive (a DOS path without drive, "\\SUB").
// The program path becomes `program` (a DOS path such as "A:\\INSTALL").
void configure_drives(const std::map<char, std::string>& table, char current,
                      const std::string& program = "A:\\INSTALL", const std::string& cwd = "\\");

// The program's own DOS path, such as "A:\\INSTALL" (from argv[0]).
const std::string& program_path();

// Host directory of a drive letter, or nothing when the drive is not mapped.
std::optional<std::string> drive_root(char letter);

// Current drive as a drive number: 1 for A, 2 for B, ...
int current_drive();
// Makes drive `number` (1 = A) current; invalid_drive when it is not mapped.
Error select_drive(int number);

// The current directory of a drive (0 = current, 1 = A), as DOS gives it:
// "\\" for the root, else "\\GAMES\\DEMO" without a trailing backslash.
std::optional<std::string> current_directory(int drive = 0);

namespace detail {

// Makes `dir` the current directory of the mapped drive `number` (1 = A):
// the table's part of change_directory, which has found `dir` by resolve()
// and passes it as resolve() spells it, without drive.
void set_current_directory(int number, const std::string& dir);

// The host directory and the current directory of drive `number` (0 = the
// current drive) as the table holds them, for a lookup that reads them
// before the table next changes; null when the drive is not mapped.
const std::string* root_of(int number);
const std::string* cwd_of(int number);

}  // namespace detail

}  // namespace dos
