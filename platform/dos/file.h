// Buffered file streams with the C modes the programs use: "rb", "rb+",
// "wb", "wb+", "wt", "wt+", "ab", "rt", ... A "t" mode turns each line feed
// written into carriage return and line feed. A host file whose owner write
// bit is clear has the read-only attribute: opening it for writing or update
// fails with access_denied, also for root. A file created with the extension
// COM, EXE or BAT gets execute permission.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/error.h"

namespace dos {

namespace host {
struct Access;
}

class Stream {
 public:
  // Opens `path` (a DOS path) in `mode`; null with `error` set on failure.
  // When `source` is given and `path` names the very host file it has open,
  // a mode that writes fails with access_denied before the file is touched,
  // so that a copy never truncates what it reads.
  static std::unique_ptr<Stream> open(const std::string& path, const char* mode, Error* error = nullptr,
                                      const Stream* source = nullptr);
  // Opens the host file at `host_path` for reading in binary mode ("rb"),
  // for a tool whose user names its input as a host path, which need not
  // lie on a drive nor be a DOS name. Nothing is ever written so: writes go
  // through the drives.
  static std::unique_ptr<Stream> open_host_file(const std::string& host_path, Error* error = nullptr);
  ~Stream();  // closes, dropping a flush error; call close() to see it
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Short counts report end of file or an error; error() tells which.
  size_t read(void* buffer, size_t bytes);
  size_t write(const void* buffer, size_t bytes);
  int get();             // next byte, or -1
  bool put(int byte);

  enum class Origin { start, current, end };
  bool seek(int64_t offset, Origin origin = Origin::start);
  int64_t tell();
  // The file's size in bytes, -1 when the host cannot tell: for a stream
  // that only reads, as the file was when it was opened; for one that
  // writes, with what it has written so far.
  int64_t size();
  bool flush();
  bool close();          // flushes and closes; false when anything failed

  bool eof() const { return eof_; }
  Error error() const { return error_; }

 private:
  friend size_t copy_data(Stream& from, Stream& to, size_t bytes);
  Stream() = default;
  // Fast paths of open(): null when the walk must tell (or, for a read of a
  // directory, when `error` tells).
  static std::unique_ptr<Stream> open_first_choice(const std::string& path, bool text, Error& error);
  static std::unique_ptr<Stream> create_first_choice(const std::string& path, bool update, bool append, bool text);
  // The stream of a descriptor just opened so.
  static std::unique_ptr<Stream> made(int fd, const host::Access& how, bool text);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool eof_ = false;
  Error error_ = Error::none;
};

// While one lives, the directories that open() makes new files in are
// kept open, each opened once, and what this layer remembers of such a
// directory is brought up to date after each new file by its descriptor
// rather than by its path. Each file is still looked up and made by path. A
// statement that makes many files in one directory holds one for its
// length; every descriptor is closed when the last hold ends.
class DirectoryHold {
 public:
  DirectoryHold();
  ~DirectoryHold();
  DirectoryHold(const DirectoryHold&) = delete;
  DirectoryHold& operator=(const DirectoryHold&) = delete;
};

// Moves up to `bytes` from `from`, at its position, to `to`, as read() and
// then write() of the same count would, but between binary streams without a
// buffer of the caller's: the host reads them straight into the output's
// buffer, in whole pieces of it (what a call reads past its count waits there
// for the next call between the two, and goes back to `from` on any other
// use of either), and that goes to the file in large pieces. The count that reached
// `to` (its buffer included, as with write()): short at the end of `from`
// (its eof()) or on an error, which the error() of the stream at fault tells.
size_t copy_data(Stream& from, Stream& to, size_t bytes);

// Attribute bits of DOS.
enum Attribute : uint8_t {
  attr_read_only = 0x01,
  attr_hidden = 0x02,
  attr_system = 0x04,
  attr_volume = 0x08,
  attr_directory = 0x10,
  attr_archive = 0x20,
};

// The attributes DOS shows for a host entry: a directory or else an archive,
// and read-only when the owner write bit is clear.
uint8_t attributes_of(bool directory, bool read_only);

Error get_attributes(const std::string& path, uint8_t& attributes);
Error set_read_only(const std::string& path, bool read_only);

}  // namespace dos
