/*
 * Puts the Linux file and process calls behind small functions that speak in DOS error codes. A
 * failed call leaves its reason in errno, which outcome or from_errno turns into an Error at once,
 * before another call can change it; status queries give an empty optional instead. Paths are
 * handled as plain text except in real_path, which asks the host. Open files are bare descriptors
 * that the caller owns and must give to close_file. The only state kept between calls is the note
 * that openat2 is not to be had.
 */
#include "platform/dos/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace dos::host {
namespace {

// errno after a failed call, as DOS would report it. `missing` is the code
// for ENOENT, which DOS splits into file and path not found.
Error from_errno(int err, Error missing = Error::file_not_found) {
  switch (err) {
    case 0: return Error::none;
    case ENOENT: return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return Error::path_not_found;
    case EMFILE:
    case ENFILE: return Error::too_many_open_files;
    case EBADF: return Error::invalid_handle;
    case ENOMEM: return Error::not_enough_memory;
    case EXDEV: return Error::not_same_device;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Error::disk_full;
    case EIO: return Error::write_fault;
    default: return Error::access_denied;  // EACCES, EPERM, EEXIST, EISDIR, EROFS, ENOTEMPTY, ...
  }
}

// Why a program could not be started, as DOS's EXEC reports it.
Error spawn_error(int err) {
  switch (err) {
    case ENOENT: return Error::file_not_found;
    case ENOEXEC: return Error::invalid_format;
    case ENOMEM: return Error::not_enough_memory;
    default: return Error::access_denied;
  }
}

// Makes `call` again for as long as a signal interrupts it.
template <class Call>
auto retried(Call call) {
  decltype(call()) result;
  // Fits only calls that return a negative value and set errno; one that returns its error number,
  // as posix_spawn does, would never be repeated.
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// A call's answer (0, or -1 with errno) as a DOS error code.
Error outcome(int result, Error missing = Error::file_not_found) {
  return result == 0 ? Error::none : from_errno(errno, missing);
}

Time time_of(const timespec& t) { return {static_cast<int64_t>(t.tv_sec), static_cast<int64_t>(t.tv_nsec)}; }

Status status_of(const struct stat& st) {
  Status s;
  s.directory = S_ISDIR(st.st_mode);
  s.link = S_ISLNK(st.st_mode);
  // Only the owner's bit counts: mode 0464 is read-only although the group may write.
  s.read_only = (st.st_mode & S_IWUSR) == 0;
  s.size = static_cast<uint64_t>(st.st_size);
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.modified = time_of(st.st_mtim);
  s.changed = time_of(st.st_ctim);
  return s;
}

std::optional<Status> status_if(int result, const struct stat& st) {
  return result == 0 ? std::optional<Status>(status_of(st)) : std::nullopt;
}

// An iovec has no const form. The cast is harmless for writev, which only reads the bytes;
// read_some passes memory that was writable to begin with.
iovec piece(std::span<const char> bytes) { return {const_cast<char*>(bytes.data()), bytes.size()}; }

}  // namespace

// --- The environment and host paths

std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string current_directory() {
  std::string buf(PATH_MAX, '\0');
  if (!::getcwd(buf.data(), buf.size())) return "/";
  // Cuts the buffer at the terminator, or the string would keep its full PATH_MAX length of zero
  // bytes.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::string real_path(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  // An empty result means the path does not exist or cannot be followed to its end.
  if (!r) return {};
  std::string out = r;
  std::free(r);
  return out;
}

bool is_within(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  // The character after the prefix must be a slash: /dos holds /dos/c but not /dosbox. A root
  // other than / must therefore come without a trailing slash.
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Both /a and a bare name give /, while /a/b gives /a.
  return slash == 0 || slash == std::string::npos ? std::string(1, '/') : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(current_directory()) / p;
  // Works on the text alone, so the path need not exist and /a/b/../c/ becomes /a/c once the slash
  // is dropped. A link followed by .. is cancelled by name, not followed.
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// True also for a directory that may be searched, so a caller looking for a program must rule
// those out.
bool executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// --- Entries

std::optional<Status> status(const std::string& path) {
  struct stat st {};
  // Follows links, so a link whose target is gone has no status here, though link_status still
  // finds it.
  return status_if(::stat(path.c_str(), &st), st);
}

std::optional<Status> link_status(const std::string& path) {
  struct stat st {};
  return status_if(::lstat(path.c_str(), &st), st);
}

Error list_directory(const std::string& dir, std::vector<Listed>& entries) {
  entries.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return from_errno(errno, Error::path_not_found);
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // The type comes with the name and saves a stat for each entry. A link is not followed, and
    // some file systems give no type at all, so link and unknown both need a status call to
    // settle.
    const Kind kind = e->d_type == DT_DIR       ? Kind::directory
                      : e->d_type == DT_LNK     ? Kind::link
                      : e->d_type == DT_UNKNOWN ? Kind::unknown
                                                : Kind::other;
    entries.push_back({std::string(name), kind});
  }
  ::closedir(d);
  // The host lists in no set order. This one is by byte value, so B comes before a.
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return Error::none;
}

Error list_directory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  std::vector<Listed> entries;
  const Error e = list_directory(dir, entries);
  names.reserve(entries.size());
  for (Listed& l : entries) names.push_back(std::move(l.name));
  return e;
}

// The host says ENOENT when a parent directory is missing, hence path_not_found; a name already
// taken gives access_denied.
Error make_directory(const std::string& path) { return outcome(::mkdir(path.c_str(), 0777), Error::path_not_found); }

Error remove_directory(const std::string& path) { return outcome(::rmdir(path.c_str()), Error::path_not_found); }

// The host replaces an existing file at `to` silently, so a caller that must keep it has to look
// first.
Error rename(const std::string& from, const std::string& to) { return outcome(::rename(from.c_str(), to.c_str())); }

Error remove_file(const std::string& path) { return outcome(::unlink(path.c_str())); }

Error set_read_only(const std::string& path, bool read_only) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error::file_not_found;
  mode_t mode = st.st_mode & 07777;
  // Setting clears all three write bits, clearing gives back only the owner's: 0664 becomes 0444
  // and then 0644.
  mode = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return outcome(::chmod(path.c_str(), mode));
}

Error free_bytes(const std::string& path, uint64_t& bytes) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return from_errno(errno, Error::invalid_drive);
  // f_bavail counts the blocks open to ordinary users, without those reserved for root, and is
  // measured in units of f_frsize.
  bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return Error::none;
}

// --- Open files, by descriptor

namespace {

int open_flags(const Access& how) {
  // O_CLOEXEC keeps open files from leaking into the programs that run() starts. With neither read
  // nor write set, the file is opened for reading.
  int flags = O_CLOEXEC | (how.read && how.write ? O_RDWR : how.write ? O_WRONLY : O_RDONLY);
  if (how.truncate) flags |= O_TRUNC;
  if (how.append) flags |= O_APPEND;
  // Creation is exclusive: a name that exists, even as a dangling link, fails with access_denied
  // rather than being opened or followed.
  if (how.create) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  return flags;
}

mode_t open_mode(const Access& how) { return how.executable ? 0777 : 0666; }

// openat2 with no link on the way.
Error open_without_links(const std::string& path, int flags, mode_t mode, int& fd) {
  // A host without openat2, or one whose sandbox refuses it, is told once.
  static std::atomic<bool> refused{false};
  // from_errno never yields invalid_function, so a caller can tell this answer from a real failure
  // and take another way.
  if (refused) return Error::invalid_function;
  open_how links{};
  links.flags = static_cast<uint64_t>(flags);
  // openat2 rejects a nonzero mode when nothing is to be created, where plain open ignores it.
  links.mode = (flags & O_CREAT) ? mode : 0;
  links.resolve = RESOLVE_NO_SYMLINKS;
  fd = static_cast<int>(retried([&] { return ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &links, sizeof links); }));
  if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG)) {
    refused = true;
    return Error::invalid_function;
  }
  return fd < 0 ? from_errno(errno, Error::path_not_found) : Error::none;
}

}  // namespace

Error open_file(const std::string& path, const Access& how, int& fd) {
  const int flags = open_flags(how);
  if (how.no_links) return open_without_links(path, flags, open_mode(how), fd);
  fd = retried([&] { return ::open(path.c_str(), flags, open_mode(how)); });
  // ENOENT does not say whether the file or a directory above it is missing; both come back as
  // path_not_found.
  return fd < 0 ? from_errno(errno, Error::path_not_found) : Error::none;
}

Error open_directory(const std::string& path, int& fd) {
  // O_PATH gives a descriptor that stands for the directory without opening it for reading:
  // file_status works on it, listing does not.
  return open_without_links(path, O_PATH | O_DIRECTORY | O_CLOEXEC, 0, fd);
}

int64_t read_some(int fd, std::span<char> first, std::span<char> second) {
  iovec iov[2] = {piece(first), piece(second)};
  // A single read may stop short. The second span receives bytes only once the first is full; 0
  // means end of file, and -1 leaves the reason in errno.
  return retried([&] { return ::readv(fd, iov, second.empty() ? 1 : 2); });
}

size_t write_all(int fd, std::span<const char> first, std::span<const char> second, Error& error) {
  iovec pieces[2] = {piece(first), piece(second)};
  iovec* iov = pieces;
  int count = 2;
  size_t done = 0;
  while (count > 0) {
    // Empty pieces are skipped, since writing nothing returns 0, which below counts as a full
    // disk.
    if (iov->iov_len == 0) {
      ++iov;
      --count;
      continue;
    }
    ssize_t n = ::writev(fd, iov, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing is treated as disk full, which also keeps the loop from
      // spinning. `error` is set only on failure, so the caller must clear it beforehand.
      error = from_errno(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
    // Moves past what was written. With pieces of 10 and 20 bytes and n = 14, the first is used up
    // and passed, the second advances by 4, and its last 16 go out in the next round.
    for (size_t left = static_cast<size_t>(n); left > 0; ++iov, --count) {
      size_t step = std::min(left, iov->iov_len);
      iov->iov_base = static_cast<char*>(iov->iov_base) + step;
      iov->iov_len -= step;
      left -= step;
      if (iov->iov_len > 0) break;
    }
  }
  return done;
}

int64_t seek(int fd, int64_t offset, Whence whence) {
  const int from = whence == Whence::start ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
  return ::lseek(fd, static_cast<off_t>(offset), from);
}

// Not repeated after a signal: Linux has released the descriptor by then, and its number may
// already belong to another file.
Error close_file(int fd) { return outcome(::close(fd)); }

std::optional<Status> file_status(int fd) {
  struct stat st {};
  return status_if(::fstat(fd, &st), st);
}

// --- Standard output and programs

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO); }

void write_stdout(std::string_view text) {
  Error ignored = Error::none;
  write_all(STDOUT_FILENO, text, {}, ignored);
}

Error run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
          int& exit_code) {
  std::vector<char*> argv;
  // The pointers lead into `args`, which must stay unchanged until the spawn. Its first element
  // becomes the child's argv[0]; `program` is not added.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory changes in the child alone, before the program is loaded, so a relative
  // `program` is looked up from `cwd`.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // As the C library's system() does: Ctrl-C and Ctrl-\ while the child runs
  // are the child's; the child starts with them at their defaults.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  struct sigaction ignore {}, saved_int {}, saved_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);

  // Ignored before the spawn, so that no Ctrl-C can end this process in between. An ignored signal
  // stays ignored across exec, which is why the attributes above reset both for the child.
  sigaction(SIGINT, &ignore, &saved_int);
  sigaction(SIGQUIT, &ignore, &saved_quit);
  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  int status = 0;
  // Without a child there is nothing to wait for, but the handlers below are restored either way.
  if (err == 0) retried([&] { return ::waitpid(pid, &status, 0); });
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return spawn_error(err);
  // A child that exits with 3 gives 3; one killed by signal 9 gives 137, as shells report it. If
  // the spawn failed, exit_code is left as it was.
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return Error::none;
}

}  // namespace dos::host
