#include "tools/kit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string failure(const std::filesystem::path& path, const std::string& what) {
  return path.string() + ": " + what;
}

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
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool ok = !std::ferror(f);
  if (!ok) error = failure(path, "read error");
  std::fclose(f);
  return ok;
}

bool write_checked(const std::filesystem::path& path, const Bytes& data,
                   const std::function<std::string(const Bytes&)>& check, std::string& error) {
  // The rename would put a file in place of a device, a link or a directory.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = failure(path, "not a regular file; not replaced");
    return false;
  }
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
  if (reason.empty()) {
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    reason = std::strerror(errno);
  }
  std::remove(temp.c_str());
  error = failure(path, reason);
  return false;
}
