#include "platform/dos/console.h"

#include <unistd.h>

#include <cerrno>

namespace dos {
namespace {

std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}

void write_stdout(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // DOS standard output has no error to give
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void console_write(std::string_view text) {
  if (::isatty(STDOUT_FILENO) && sink()) {
    sink()(text);
    return;
  }
  write_stdout(text);
}

void set_console_sink(std::function<void(std::string_view)> s) { sink() = std::move(s); }

}  // namespace dos
