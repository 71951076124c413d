// The drive table and the host view of a directory as DOS sees it. Internal
// to platform/dos; the public face is drives.h.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"

namespace dos::detail {

// One entry of a host directory that DOS can see.
struct Entry {
  std::string host;  // host name as stored
  std::string dos;   // its DOS name (capitals)
  struct stat st {};  // links followed
};

// Entries of host directory `dir` whose names are DOS names, in name order,
// leaving out links whose target lies outside the drive's directory `root`
// (or is missing). Several host names that differ only in case show once, the
// first in order.
Error visible_entries(const std::string& root, const std::string& dir, std::vector<Entry>& out);

// A drive letter parsed from the front of `path`: 'A'..'Z', or 0 when the
// path carries none. `rest` gets what follows the colon.
char drive_prefix(const std::string& path, std::string_view& rest);

}  // namespace dos::detail
