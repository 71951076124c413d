// Commands run as a user types them, through sh: for tests of the programs'
// command lines, their standard streams and their exit statuses.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

// `text` in single quotes for sh.
inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs `command` through sh -c; its exit status, or -1 when it did not exit.
inline int run_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
