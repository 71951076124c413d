// The one place where this layer talks to the host: thin wrappers over the
// POSIX calls that answer with DOS error codes. Internal to platform/dos.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/error.h"

namespace dos::host {

// errno after a failed call, as DOS would report it. `missing` is the code
// for ENOENT, which DOS splits into file and path not found.
Error from_errno(int err, Error missing = Error::file_not_found);

// Names in a host directory (without "." and ".."), sorted by byte order.
Error list_directory(const std::string& dir, std::vector<std::string>& names);

// stat / lstat; false when the entry does not exist or cannot be read.
bool stat_path(const std::string& path, struct stat& st);
bool lstat_path(const std::string& path, struct stat& st);

// The host's real path (all links resolved), or empty when it fails.
std::string real_path(const std::string& path);

// True when `path` is `root` or lies below it (both plain absolute paths).
bool is_within(const std::string& root, const std::string& path);

// Host path joined lexically: "/a" + "b" = "/a/b".
std::string join(const std::string& dir, const std::string& name);
// An absolute host path split at its last slash: "/a/b" is "/a" and "b",
// "/b" is "/" and "b".
std::string parent(const std::string& path);
std::string base_name(const std::string& path);

// Absolute, lexically normal host path (no links resolved), no trailing slash.
std::string absolute(const std::string& path);

std::string current_directory();

Error make_directory(const std::string& path);
Error remove_directory(const std::string& path);
Error rename(const std::string& from, const std::string& to);
Error remove_file(const std::string& path);
Error set_mode(const std::string& path, mode_t mode);
Error free_bytes(const std::string& path, uint64_t& bytes);

// Owner write bit clear: the DOS read-only attribute.
inline bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

}  // namespace dos::host
