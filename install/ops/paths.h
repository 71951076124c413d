// Joined paths in the fixed 64-byte buffers. Joining never inserts a
// separator: a directory string carries its own trailing backslash. A join
// longer than 63 characters is refused, as DOS refuses such a path.
#pragma once

#include "install/state.h"

// `dir` + `name` into `out`; false (and `out` holding only `dir`) when the
// joined path would be longer than 63 characters.
inline bool join_path(char (&out)[kPathSize], const char* dir, const char* name) {
  copy_field(out, kPathSize, dir);
  return append_field(out, kPathSize, name);
}
