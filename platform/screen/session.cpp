// Starting, joining and ending a replay or a recording, and the file that
// the programs of one run share.
#include "platform/screen/session.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/screen/internal.h"
#include "platform/screen/key_file.h"

namespace screen {
namespace internal {
namespace {

// The shared file: this header, the keys as 32-bit numbers, then the name
// of the transcript or key file.
constexpr char kMagic[8] = {'K', 'I', 'T', 'R', 'U', 'N', '0', '1'};
struct Header {
  char magic[8];
  uint32_t mode;
  uint32_t ran_out;
  uint32_t position;
  uint32_t waits;
  uint32_t key_count;
  uint32_t name_length;
  int32_t out_fd;
  uint32_t reserved;
  uint64_t out_device;  // the transcript or key file that out_fd must be
  uint64_t out_inode;
};

// The run's counters in the shared file.
constexpr off_t kCounters = offsetof(Header, ran_out);
struct Counters {
  uint32_t ran_out, position, waits;
};

SharedRun g_run;
std::function<void(int)> g_early_end;  // set by the program, for its whole life

std::string error_text() { return std::strerror(errno); }

// All of `bytes` at `at` through pread or pwrite, as `step` does it.
template <class Buffer, class Step>
bool whole(Buffer* buffer, size_t bytes, off_t at, Step step) {
  while (bytes > 0) {
    const ssize_t n = step(buffer, bytes, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    bytes -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

bool read_exactly(int fd, void* buffer, size_t bytes, off_t at) {
  return whole(static_cast<char*>(buffer), bytes, at,
               [fd](char* b, size_t n, off_t o) { return ::pread(fd, b, n, o); });
}

bool write_exactly(int fd, const void* buffer, size_t bytes, off_t at) {
  return whole(static_cast<const char*>(buffer), bytes, at,
               [fd](const char* b, size_t n, off_t o) { return ::pwrite(fd, b, n, o); });
}

// The whole of a host file.
bool read_host_file(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// A file only this run knows: memory, or an unlinked temporary file. Not
// closed on exec, so that the programs the run starts inherit it.
int make_state_file() {
  const int fd = ::memfd_create("installkit-run", 0);
  if (fd >= 0) return fd;
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/installkit-run.XXXXXX";
  const int tmp = ::mkstemp(pattern.data());
  if (tmp >= 0) ::unlink(pattern.c_str());
  return tmp;
}

// Makes this program the owner of a new run and names it in the environment.
bool start_shared(RunMode mode, int out_fd, const std::string& out_name, std::vector<int> keys, std::string& error) {
  struct stat out {};
  if (out_fd >= 0 && ::fstat(out_fd, &out) != 0) {
    error = "cannot share the run: " + error_text();
    return false;
  }
  const int fd = make_state_file();
  if (fd < 0) {
    error = "cannot share the run: " + error_text();
    return false;
  }
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.mode = static_cast<uint32_t>(mode);
  h.key_count = static_cast<uint32_t>(keys.size());
  h.name_length = static_cast<uint32_t>(out_name.size());
  h.out_fd = out_fd;
  h.out_device = out_fd >= 0 ? static_cast<uint64_t>(out.st_dev) : 0;
  h.out_inode = out_fd >= 0 ? static_cast<uint64_t>(out.st_ino) : 0;
  std::vector<int32_t> numbers(keys.begin(), keys.end());
  const off_t keys_at = sizeof h;
  const off_t name_at = keys_at + static_cast<off_t>(numbers.size() * sizeof(int32_t));
  if (!write_exactly(fd, &h, sizeof h, 0) ||
      !write_exactly(fd, numbers.data(), numbers.size() * sizeof(int32_t), keys_at) ||
      !write_exactly(fd, out_name.data(), out_name.size(), name_at)) {
    error = "cannot share the run: " + error_text();
    ::close(fd);
    return false;
  }
  g_run = SharedRun{};
  g_run.mode = mode;
  g_run.owner = true;
  g_run.state_fd = fd;
  g_run.out_fd = out_fd;
  g_run.out_name = out_name;
  g_run.keys = std::move(keys);
  ::setenv(kRunVariable, std::to_string(fd).c_str(), 1);
  return true;
}

// The run that the environment names, when it is one: a descriptor of ours
// that holds a whole shared file, and its transcript or key file the very
// file it was. Anything else is no run of ours and is left alone.
bool join_shared() {
  const char* value = std::getenv(kRunVariable);
  if (value == nullptr || *value == '\0' || std::strlen(value) > 9) return false;
  for (const char* p = value; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  const int fd = std::atoi(value);
  struct stat st {};
  Header h{};
  if (::fstat(fd, &st) != 0 || !read_exactly(fd, &h, sizeof h, 0)) return false;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return false;
  if (h.mode != static_cast<uint32_t>(RunMode::replay) && h.mode != static_cast<uint32_t>(RunMode::record)) return false;
  const uint64_t size = sizeof h + uint64_t{h.key_count} * sizeof(int32_t) + h.name_length;
  if (static_cast<uint64_t>(st.st_size) != size || h.position > h.key_count) return false;
  if (h.out_fd >= 0) {
    struct stat out {};
    if (::fstat(h.out_fd, &out) != 0 || static_cast<uint64_t>(out.st_dev) != h.out_device ||
        static_cast<uint64_t>(out.st_ino) != h.out_inode)
      return false;
  }
  std::vector<int32_t> numbers(h.key_count);
  std::string name(h.name_length, '\0');
  const off_t keys_at = sizeof h;
  const off_t name_at = keys_at + static_cast<off_t>(numbers.size() * sizeof(int32_t));
  if (!read_exactly(fd, numbers.data(), numbers.size() * sizeof(int32_t), keys_at) ||
      !read_exactly(fd, name.data(), name.size(), name_at))
    return false;
  g_run = SharedRun{};
  g_run.mode = static_cast<RunMode>(h.mode);
  g_run.state_fd = fd;
  g_run.out_fd = h.out_fd;
  g_run.out_name = std::move(name);
  g_run.keys.assign(numbers.begin(), numbers.end());
  g_run.load();
  return true;
}

// The line of a fault, and a caret under its column, as compilers show them.
std::string quoted_line(std::string_view text, const KeyFileError& fault) {
  for (int line = 1; line < fault.line && !text.empty(); ++line) {
    const size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  std::string_view shown = text.substr(0, text.find('\n'));
  if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
  std::string caret(static_cast<size_t>(fault.column > 0 ? fault.column - 1 : 0), ' ');
  for (size_t i = 0; i < caret.size() && i < shown.size(); ++i)
    if (shown[i] == '\t') caret[i] = '\t';  // keeps the caret under a column after tabs
  return "    " + std::string(shown) + "\n    " + caret + "^";
}

int open_for_writing(const std::string& path) {
  // Inherited by the programs the run starts: they append to it too.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

}  // namespace

void SharedRun::save() const {
  if (state_fd < 0) return;
  const Counters c{ran_out ? 1u : 0u, position, waits};
  write_exactly(state_fd, &c, sizeof c, kCounters);
}

void SharedRun::load() {
  Counters c{};
  if (state_fd < 0 || !read_exactly(state_fd, &c, sizeof c, kCounters)) return;
  ran_out = c.ran_out != 0;
  position = c.position <= keys.size() ? c.position : static_cast<uint32_t>(keys.size());
  waits = c.waits;
}

SharedRun& shared_run() { return g_run; }

void end_shared_run() {
  if (g_run.state_fd >= 0) ::close(g_run.state_fd);
  if (g_run.out_fd >= 0) ::close(g_run.out_fd);
  if (g_run.owner) ::unsetenv(kRunVariable);
  g_run = SharedRun{};
}

void end_run_early(int status) {
  if (g_early_end) g_early_end(status);
  std::exit(status);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace internal

OpenedRun open_run(const RunRequest& request, const std::function<std::unique_ptr<Backend>()>& open_terminal) {
  using namespace internal;
  OpenedRun run;
  auto terminal = [&]() -> std::unique_ptr<Backend> { return open_terminal ? open_terminal() : nullptr; };

  if (!request.keys.empty()) {
    std::string text;
    if (!read_host_file(request.keys, text)) {
      run.error = "cannot read the key file '" + request.keys + "': " + error_text();
      return run;
    }
    std::vector<int> keys;
    KeyFileError fault;
    if (!read_key_file(text, keys, fault)) {
      run.error = request.keys + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
                  ": error: " + fault.message + "\n" + quoted_line(text, fault);
      return run;
    }
    int out = -1;
    if (!request.transcript.empty() && (out = open_for_writing(request.transcript)) < 0) {
      run.error = "cannot write the transcript '" + request.transcript + "': " + error_text();
      return run;
    }
    if (!start_shared(RunMode::replay, out, request.transcript, std::move(keys), run.error)) {
      if (out >= 0) ::close(out);
      return run;
    }
    run.mode = RunMode::replay;
    run.backend = make_replay(request.program);
    return run;
  }

  if (!request.record.empty()) {
    // The terminal first: without one the key file is left as it was.
    std::unique_ptr<Backend> shown = terminal();
    if (!shown) return run;
    const int out = open_for_writing(request.record);
    if (out < 0) {
      run.error = "cannot write the key file '" + request.record + "': " + error_text();
      return run;
    }
    const std::string heading = "# Keys recorded by " + request.program + " --record; replay them with " +
                                request.program + " --keys.\n";
    if (!write_all(out, heading)) {
      run.error = "cannot write the key file '" + request.record + "': " + error_text();
      ::close(out);
      return run;
    }
    if (!start_shared(RunMode::record, out, request.record, {}, run.error)) {
      ::close(out);
      return run;
    }
    run.mode = RunMode::record;
    run.backend = make_recording(request.program, std::move(shown));
    return run;
  }

  if (join_shared()) {
    run.mode = g_run.mode;
    run.joined = true;
    if (run.mode == RunMode::replay) {
      run.backend = make_replay(request.program);
    } else if (std::unique_ptr<Backend> shown = terminal()) {
      run.backend = make_recording(request.program, std::move(shown));
    } else {
      end_shared_run();
    }
    return run;
  }

  run.backend = terminal();
  return run;
}

void on_early_end(std::function<void(int status)> hook) { internal::g_early_end = std::move(hook); }

size_t keys_left() {
  const internal::SharedRun& run = internal::shared_run();
  return run.mode == RunMode::replay ? run.keys.size() - run.position : 0;
}

}  // namespace screen
