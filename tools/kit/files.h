// Host files for the kit tool: whole reads, reads of any stretch, and
// writes that land only when they are whole and checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// On failure `error` names the file and the reason.
bool read_file(const std::filesystem::path& path, Bytes& data, std::string& error);

// Writes `data` to a new temporary file beside `path`, reads it back, lets
// `check` judge the bytes read (an empty answer passes, else it is the
// reason), and only then renames it over `path`. No temporary file stays.
// An existing `path` that is not a regular file is left alone: an error.
bool write_checked(const std::filesystem::path& path, const Bytes& data,
                   const std::function<std::string(const Bytes&)>& check, std::string& error);

// A buffer that starts on a page: the host moves whole pages to and from
// such memory fastest. Its bytes are not cleared.
class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(size_t size) { resize(size); }
  // At least `size` bytes; what it held is not kept when it grows.
  void resize(size_t size);
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0, capacity_ = 0;
};

// A regular file open for reading stretches of it at any offset.
class InputFile {
 public:
  ~InputFile();
  bool open(const std::filesystem::path& path, std::string& error);
  uint64_t size() const { return size_; }
  // Exactly `n` bytes at `offset`; a file that has become shorter is an
  // error.
  bool read(uint64_t offset, uint8_t* into, size_t n, std::string& error);
  // True when the file's size and time of change are what they were at open.
  bool unchanged(std::string& error) const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  int64_t changed_seconds_ = 0, changed_nanoseconds_ = 0;
};

// A file in `dir` that no other program sees (it has no name) and that
// goes when this is destroyed; fd() is -1 when none could be made, with the
// reason in `error`, or when `dir` is empty.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& dir, std::string& error);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Exactly `n` bytes at `offset` of an open file.
bool write_at(int fd, const void* data, size_t n, int64_t offset, std::string& error);
bool read_at(int fd, void* data, size_t n, int64_t offset, std::string& error);

// What judges an output as it is written: it sees every byte once, in
// order, and gives its verdict at the end (empty when the output is right).
class OutputCheck {
 public:
  virtual ~OutputCheck() = default;
  virtual void bytes(const uint8_t* data, size_t n) = 0;
  virtual std::string verdict() = 0;
};

// A new file beside `path` that replaces it only when it is whole and its
// check has passed: the bytes go out through a page-aligned buffer and, on
// their way, through the check; commit() writes the rest, asks the check,
// and renames the file over `path`. An existing `path` that is not a regular
// file is left alone: an error. Without a commit, or when it fails, no
// temporary file stays.
class CheckedFile {
 public:
  CheckedFile() = default;
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  bool open(const std::filesystem::path& path, OutputCheck& check, std::string& error);
  bool write(const uint8_t* data, size_t n, std::string& error);
  // Bytes written so far.
  uint64_t size() const { return written_; }
  // Drops what was written from `offset` on; the check must be told apart.
  bool cut(uint64_t offset, std::string& error);
  bool commit(std::string& error);

 private:
  bool flush(std::string& error);
  bool fail(const std::string& why, std::string& error);

  std::filesystem::path path_, temp_;
  OutputCheck* check_ = nullptr;
  int fd_ = -1;
  PageBuffer buffer_;
  size_t buffered_ = 0;
  uint64_t written_ = 0;
};
