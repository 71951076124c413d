// The kit tool's program: kit_main, with "-" for standard input or output
// where a command reads or writes one stream. The stream goes through a
// temporary file, so that every command keeps its checks: an output is
// written, read back and checked before any of it reaches standard output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kit/commands.h"

namespace {

// The arguments that may be "-": the command, the place of its argument
// (1 is the first after the command), whether it is read or written, and
// whether what is written is text a terminal may show.
struct StreamArgument {
  const char* command;
  size_t place;
  bool output;
  bool text;
};
constexpr StreamArgument kStreams[] = {
    {"compress", 1, false, false}, {"compress", 2, true, false}, {"expand", 1, false, false},
    {"expand", 2, true, true},     {"pack", 1, true, false},     {"list", 1, false, false},
    {"unpack", 1, false, false},
};

// A temporary file that is removed when it goes.
class TempFile {
 public:
  TempFile() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : dir) / "kit-XXXXXX").string();
    fd_ = mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  bool made() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Copies all of `from` to `to`; false on a read or write error.
bool pour(int from, int to) {
  alignas(4096) char buffer[1 << 16];  // on a page, where the host copies fastest
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const StreamArgument* input = nullptr;
  const StreamArgument* output = nullptr;
  for (const StreamArgument& s : kStreams)
    if (!args.empty() && args[0] == s.command && s.place < args.size() && args[s.place] == "-")
      (s.output ? output : input) = &s;
  if (!input && !output) return kit_main(args, std::cout, std::cerr);

  // Binary data would be garbage on a terminal, and could change its settings.
  if (output && !output->text && isatty(STDOUT_FILENO)) {
    std::cerr << "kit: " << args[0] << ": not writing binary data to a terminal\n";
    return 1;
  }
  std::optional<TempFile> in_file, out_file;
  if (input) {
    in_file.emplace();
    if (!in_file->made() || !pour(STDIN_FILENO, in_file->fd())) {
      std::cerr << "kit: standard input: " << std::strerror(errno) << "\n";
      return 1;
    }
    args[input->place] = in_file->path();
  }
  if (output) {
    out_file.emplace();
    if (!out_file->made()) {
      std::cerr << "kit: standard output: cannot make a temporary file: " << std::strerror(errno) << "\n";
      return 1;
    }
    args[output->place] = out_file->path();
  }

  std::ostringstream err;
  int status = kit_main(args, std::cout, err);
  std::string messages = err.str();
  if (in_file) replace_all(messages, in_file->path(), "standard input");
  if (out_file) replace_all(messages, out_file->path(), "standard output");
  std::cerr << messages;
  if (status != 0 || !out_file) return status;

  std::cout.flush();
  int written = open(out_file->path().c_str(), O_RDONLY);
  if (written < 0 || !pour(written, STDOUT_FILENO)) {
    std::cerr << "kit: standard output: " << std::strerror(errno) << "\n";
    if (written >= 0) close(written);
    return 1;
  }
  close(written);
  return 0;
}
