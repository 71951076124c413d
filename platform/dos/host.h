// The one place where this layer talks to the host: thin wrappers over the
// POSIX calls, which answer with DOS error codes and give strings by value.
// No other file of platform/dos includes a POSIX header, and this one
// includes none either, so that the host's types stay in host.cpp.
// Internal to platform/dos.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"

namespace dos::host {

// --- The environment and host paths

// An environment variable, or nothing when it is not set (set but empty
// gives an empty string).
std::optional<std::string> environment(const std::string& name);

std::string current_directory();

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

// True when the host would let this process run the file at `path`.
bool executable(const std::string& path);

// --- Entries

struct Time {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  friend bool operator==(const Time&, const Time&) = default;
};

// What the host tells of an entry, in the terms this layer uses.
struct Status {
  bool directory = false;
  bool link = false;       // a symbolic link itself (only link_status sees one)
  bool read_only = false;  // owner write bit clear: the DOS read-only attribute
  uint64_t size = 0;
  uint64_t device = 0;     // with `inode`, the file's identity under any name
  uint64_t inode = 0;
  Time modified;           // of the contents
  Time changed;            // of the contents or the entry
};

// The entry at `path`, links followed; nothing when it does not exist or
// cannot be read.
std::optional<Status> status(const std::string& path);
// The same without following a last link.
std::optional<Status> link_status(const std::string& path);

// True when two statuses are of one host file.
inline bool same_file(const Status& a, const Status& b) { return a.device == b.device && a.inode == b.inode; }

// Names in a host directory (without "." and ".."), sorted by byte order.
Error list_directory(const std::string& dir, std::vector<std::string>& names);

// What a listing tells of an entry without its status being asked for:
// `other` is neither a directory nor a link (a file, a device, a pipe).
enum class Kind : uint8_t { unknown, other, directory, link };
struct Listed {
  std::string name;
  Kind kind = Kind::unknown;
};
// The same, with what each entry is where the host tells.
Error list_directory(const std::string& dir, std::vector<Listed>& entries);

Error make_directory(const std::string& path);
Error remove_directory(const std::string& path);
Error rename(const std::string& from, const std::string& to);
Error remove_file(const std::string& path);
// Clears every write bit, or sets the owner's; file_not_found when there is
// no entry.
Error set_read_only(const std::string& path, bool read_only);
// Bytes free to this process on the file system that holds `path`.
Error free_bytes(const std::string& path, uint64_t& bytes);

// --- Open files, by descriptor

// How open_file() opens a file. `create` makes a new one and fails when
// anything holds the name, a symbolic link included; `executable` gives the
// new file the execute bits.
struct Access {
  bool read = false;
  bool write = false;
  bool truncate = false;
  bool append = false;
  bool create = false;
  bool executable = false;
  // Fails when any name of `path`, the last included, is a symbolic link,
  // and also on a host that cannot open so (invalid_function).
  bool no_links = false;
};
// The descriptor in `fd`; closed when the process runs another program.
Error open_file(const std::string& path, const Access& how, int& fd);

// A directory opened only to be held and asked for its status (no_links
// holds for its path).
Error open_directory(const std::string& path, int& fd);

// Reads into `first` and then `second` (which may be empty): the bytes read,
// 0 at the end of the file, -1 when the host refused.
int64_t read_some(int fd, std::span<char> first, std::span<char> second = {});

// Writes every byte of `first` and then `second`: the count that reached the
// file, short when the host refused the rest, with `error` set to why.
size_t write_all(int fd, std::span<const char> first, std::span<const char> second, Error& error);

enum class Whence { start, current, end };
// The new position, or -1 when the host refused (the position then stays).
int64_t seek(int fd, int64_t offset, Whence whence);

// Some file systems report a failed write only here.
Error close_file(int fd);

// The status of an open file; nothing when the host cannot tell.
std::optional<Status> file_status(int fd);

// --- Standard output and programs

bool stdout_is_terminal();
// Writes all of `text` as far as the host takes it; DOS standard output has
// no error to give.
void write_stdout(std::string_view text);

// Runs `program` with the argument list `args` and the inherited environment,
// in host directory `cwd`, and waits for it. While it runs, the keys that
// interrupt and quit are the child's alone, as under the C library's
// system(). `exit_code` gets its exit code, or 128 plus the number of the
// signal that ended it.
Error run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
          int& exit_code);

}  // namespace dos::host
