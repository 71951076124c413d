// Path resolution: the host path that a DOS path names. A relative path starts
// at its drive's current directory; `.` stays and `..` goes up one level, never
// above the drive's root. Each name is matched against the host directory
// without regard to case (the exact spelling first, else the first in name
// order); host names that are not DOS names are invisible, and a symbolic
// link is not followed out of its drive. A new name is given in capitals, cut
// to 8.3. A whole path longer than 63 characters is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"
#include "platform/dos/host.h"

namespace dos {

// Longest DOS path the services accept, as DOS has it.
constexpr int kMaxPath = 63;
constexpr bool path_too_long(std::string_view path) { return path.size() > static_cast<size_t>(kMaxPath); }

// Resolves a DOS path to the host path it names. `create` allows the last
// component not to exist yet: it is then given in capitals, cut to 8.3.
// The result never lies outside the drive's host directory.
struct Resolved {
  std::string host;      // host path
  std::string dos;       // canonical DOS path, "C:\\GAMES\\FILE.TXT"
  bool exists = false;   // the last component exists on the host
  bool directory = false;
  // The directory that holds the last component as the lookup saw it
  // (links followed), when it was looked at: none for the drive's root.
  std::optional<host::Status> parent;
};
Error resolve(const std::string& path, Resolved& out, bool create = false);

// resolve() of a path that must name a directory: path_not_found when it
// names nothing or a file.
Error resolve_directory(const std::string& path, Resolved& out);

namespace detail {

// One entry of a host directory that DOS can see.
struct Entry {
  std::string host;  // host name as stored
  std::string dos;   // its DOS name (capitals)
  host::Status st;   // links followed
};

// Entries of host directory `dir` whose names are DOS names, in name order,
// leaving out links whose target lies outside the drive's directory `root`
// (or is missing). Several host names that differ only in case show once, the
// first in order.
Error visible_entries(const std::string& root, const std::string& dir, std::vector<Entry>& out);

// The DOS directory of host path `path` below the drive root `root` (both
// real paths): nothing when it lies outside, when some name on the way has no
// DOS spelling, or when the whole is longer than DOS allows.
std::optional<std::string> dos_directory(const std::string& root, const std::string& path);

}  // namespace detail

}  // namespace dos
