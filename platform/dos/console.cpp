#include "platform/dos/console.h"

#include "platform/dos/host.h"

namespace dos {
namespace {

std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}

}  // namespace

void console_write(std::string_view text) {
  if (host::stdout_is_terminal() && sink()) {
    sink()(text);
    return;
  }
  host::write_stdout(text);
}

void set_console_sink(std::function<void(std::string_view)> s) { sink() = std::move(s); }

}  // namespace dos
