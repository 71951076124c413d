/*
 * Sends program output either to a replaceable sink or to the host's standard output, choosing
 * anew at each write.
 */
#include "platform/dos/console.h"

#include "platform/dos/host.h"

namespace dos {
namespace {

std::function<void(std::string_view)>& sink() {
  static std::function<void(std::string_view)> s;
  return s;
}
bool g_always = false;

}  // namespace

void console_write(std::string_view text) {
  if (sink() && (g_always || host::stdout_is_terminal())) {
    sink()(text);
    return;
  }
  host::write_stdout(text);
}

void set_console_sink(std::function<void(std::string_view)> s, bool always) {
  sink() = std::move(s);
  // Clearing the sink also clears `always`, whatever the caller passed.
  g_always = always && sink();
}

}  // namespace dos
