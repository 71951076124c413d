/*
 * Moves bytes between memory and host files and reports failure as false plus a reason, with loops
 * that carry on after short or interrupted system calls. Output is written under a temporary name
 * in the target's own directory and takes the target's place by rename, after its check has
 * passed. write_checked does this in one call and checks what it reads back, while CheckedFile
 * feeds its check as bytes arrive and needs open, then writes and cuts, then commit. InputFile and
 * the read_at and write_at pair work at explicit offsets, so their calls can come in any order.
 */
#include "tools/kit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string failure(const std::filesystem::path& path, const std::string& what) {
  return path.string() + ": " + what;
}

// A write may take fewer bytes than asked, so the rest is offered again. A result of zero counts
// as failure, or the loop could spin for ever.
bool write_all(int fd, const Bytes& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool read_file(const std::filesystem::path& path, Bytes& data, std::string& error) {
  data.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = failure(path, std::strerror(errno));
    return false;
  }
  // Room for a regular file at once, so that the data is not moved as it grows.
  struct stat st;
  // The size is only a hint: the loop below reads to the end even if the file has grown, and a
  // failed fstat costs no more than the reservation.
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  alignas(4096) uint8_t buffer[1 << 16];  // on a page, where the host copies fastest
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before fclose.
  bool ok = !std::ferror(f);
  if (!ok) error = failure(path, "read error");
  std::fclose(f);
  return ok;
}

bool write_checked(const std::filesystem::path& path, const Bytes& data,
                   const std::function<std::string(const Bytes&)>& check, std::string& error) {
  // The rename would put a file in place of a device, a link or a directory.
  struct stat st;
  // lstat looks at a symbolic link itself, where stat would follow it. A path that does not exist
  // fails here and goes on as a new file.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = failure(path, "not a regular file; not replaced");
    return false;
  }
  // A bare file name has an empty parent, hence ".". The temporary file must share the directory
  // because rename cannot cross file systems: "out/a.bin" is built as "out/.a.bin.XXXXXX", and
  // mkstemp fills in the X's in place.
  std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  std::string leaf = ".";
  leaf.append(path.filename().string()).append(".XXXXXX");
  std::string temp = (dir / leaf).string();
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = failure(path, std::string("cannot create a file beside it: ") + std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; give it the mode a new file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, data);
  // close stands first so that it runs even when the write has failed; the other order would leak
  // the descriptor.
  written = ::close(fd) == 0 && written;
  std::string reason = written ? "" : "write error";
  if (written) {
    Bytes back;
    std::string read_error;
    if (!read_file(temp, back, read_error)) {
      reason = "cannot read back what was written";
    } else if (back != data) {
      reason = "what was read back differs from what was written";
    } else {
      reason = check(back);
      if (!reason.empty()) reason = "check failed: " + reason;
    }
  }
  // An empty reason means that every step so far passed. Any other outcome, a failed rename
  // included, falls through to the removal below.
  if (reason.empty()) {
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    reason = std::strerror(errno);
  }
  std::remove(temp.c_str());
  error = failure(path, reason);
  return false;
}

namespace {

constexpr size_t kPage = 4096;
// Output goes to the host in pieces of this size.
constexpr size_t kWriteBuffer = size_t{1} << 20;

// The name of a new file beside `path`, made with mode 0666 less the umask
// (mkstemp makes it private); -1 on failure.
int create_beside(const std::filesystem::path& path, std::filesystem::path& temp) {
  std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  std::string leaf = ".";
  leaf.append(path.filename().string()).append(".XXXXXX");
  std::string name = (dir / leaf).string();
  int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  // The mask can only be read by setting it, so it is set to 0 and put back. With a mask of 022
  // the file gets mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) {
    ::close(fd);
    ::unlink(name.c_str());
    return -1;
  }
  // Set only on success, so that after a failure the caller has no name to unlink.
  temp = name;
  return fd;
}

}  // namespace

// Memory from aligned_alloc must go back through free, not delete.
void PageBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

void PageBuffer::resize(size_t size) {
  size_ = size;
  if (size <= capacity_) return;
  // Rounded up to whole pages, as aligned_alloc wants a multiple of the alignment: 5000 bytes
  // become 8192. A smaller or equal size returned above and keeps both block and contents.
  const size_t capacity = (size + kPage - 1) / kPage * kPage;
  data_.reset(static_cast<uint8_t*>(std::aligned_alloc(kPage, capacity)));
  if (!data_) throw std::bad_alloc();
  capacity_ = capacity;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::filesystem::path& path, std::string& error) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    error = failure(path, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = failure(path, "not a regular file");
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  // The change time is kept, not the modification time, because a program can set the latter back,
  // and doing so moves the former.
  changed_seconds_ = st.st_ctim.tv_sec;
  changed_nanoseconds_ = st.st_ctim.tv_nsec;
  return true;
}

bool InputFile::read(uint64_t offset, uint8_t* into, size_t n, std::string& error) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd_, into + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = failure(path_, std::strerror(errno));
      return false;
    }
    // Zero means that the file ends before offset + n, so this also catches a stretch that was
    // never inside it.
    if (got == 0) {
      error = failure(path_, "changed while it was read");
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool InputFile::unchanged(std::string& error) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    error = failure(path_, std::strerror(errno));
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) != size_ || st.st_ctim.tv_sec != changed_seconds_ ||
      st.st_ctim.tv_nsec != changed_nanoseconds_) {
    error = failure(path_, "changed while it was read");
    return false;
  }
  return true;
}

CheckedFile::~CheckedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

// Callers return its result directly. With fd_ at -1, later calls to write, cut or commit answer
// "not open". The reason arrives as a finished string, since close and unlink may change errno.
bool CheckedFile::fail(const std::string& why, std::string& error) {
  error = failure(path_, why);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  return false;
}

bool CheckedFile::open(const std::filesystem::path& path, OutputCheck& check, std::string& error) {
  path_ = path;
  check_ = &check;
  // The rename would put a file in place of a device, a link or a directory.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("not a regular file; not replaced", error);
  fd_ = create_beside(path, temp_);
  if (fd_ < 0) return fail(std::string("cannot create a file beside it: ") + std::strerror(errno), error);
  buffer_.resize(kWriteBuffer);
  return true;
}

// Between calls the descriptor stands at written_ - buffered_, the part already handed to the
// host; cut relies on this.
bool CheckedFile::flush(std::string& error) {
  size_t done = 0;
  while (done < buffered_) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffered_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(std::string("write error: ") + (n < 0 ? std::strerror(errno) : "no room"), error);
    done += static_cast<size_t>(n);
  }
  buffered_ = 0;
  return true;
}

// The check sees the bytes before they are buffered, and written_ counts buffered bytes too. With
// 1048000 bytes waiting, a write of 1000 takes 576, flushes the full buffer, then keeps the other
// 424.
bool CheckedFile::write(const uint8_t* data, size_t n, std::string& error) {
  if (fd_ < 0) return fail("not open", error);
  check_->bytes(data, n);
  written_ += n;
  while (n > 0) {
    const size_t take = std::min(n, kWriteBuffer - buffered_);
    std::memcpy(buffer_.data() + buffered_, data, take);
    buffered_ += take;
    data += take;
    n -= take;
    if (buffered_ == kWriteBuffer && !flush(error)) return false;
  }
  return true;
}

bool CheckedFile::cut(uint64_t offset, std::string& error) {
  if (fd_ < 0) return fail("not open", error);
  // With 1500000 bytes written and 451424 of them buffered, the file holds 1048576. A cut at
  // 1200000 just leaves 151424 in the buffer; a cut at 1000000 empties it and shortens the file.
  if (offset >= written_ - buffered_) {
    buffered_ = static_cast<size_t>(offset - (written_ - buffered_));
  } else {
    buffered_ = 0;
    // ftruncate does not move the file position; without the seek the next flush would leave a gap
    // of zeros.
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
      return fail(std::string("write error: ") + std::strerror(errno), error);
  }
  written_ = offset;
  return true;
}

bool CheckedFile::commit(std::string& error) {
  if (fd_ < 0) return fail("not open", error);
  if (!flush(error)) return false;
  // Given up before the close, so that fail does not close the same descriptor a second time.
  const int fd = fd_;
  fd_ = -1;
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0) return fail(std::string("write error: ") + std::strerror(errno), error);
  // Asked before the rename, so a bad verdict leaves the old file at the path untouched.
  if (std::string reason = check_->verdict(); !reason.empty()) return fail("check failed: " + reason, error);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return fail(std::strerror(errno), error);
  // The name no longer exists after the rename; clearing it leaves the destructor nothing to
  // unlink.
  temp_.clear();
  return true;
}

TemporaryFile::TemporaryFile(const std::string& dir, std::string& error) {
  if (dir.empty()) return;
#ifdef O_TMPFILE
  // Not every file system supports nameless files, so a failure here is not reported but falls
  // back to a named one.
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
#endif
  // Made with a name, then unnamed at once.
  std::string name = (std::filesystem::path(dir) / ".kit.XXXXXX").string();
  fd_ = mkstemp(name.data());
  if (fd_ < 0) {
    error = failure(dir, std::strerror(errno));
    return;
  }
  ::unlink(name.c_str());
}

// With no name left, closing the descriptor is what lets the host free the space.
TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The reason names no file, as only the descriptor is known here. The file position is neither
// used nor moved.
bool write_at(int fd, const void* data, size_t n, int64_t offset, std::string& error) {
  const char* p = static_cast<const char*>(data);
  for (size_t done = 0; done < n;) {
    const ssize_t k = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      error = std::string("write error: ") + (k < 0 ? std::strerror(errno) : "no room");
      return false;
    }
    done += static_cast<size_t>(k);
  }
  return true;
}

bool read_at(int fd, void* data, size_t n, int64_t offset, std::string& error) {
  char* p = static_cast<char*>(data);
  for (size_t done = 0; done < n;) {
    const ssize_t k = ::pread(fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (k < 0 && errno == EINTR) continue;
    // Reaching the end before `n` bytes is an error here, and `data` may then be partly filled.
    if (k <= 0) {
      error = std::string("read error: ") + (k < 0 ? std::strerror(errno) : "cut short");
      return false;
    }
    done += static_cast<size_t>(k);
  }
  return true;
}
