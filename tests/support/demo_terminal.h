// Start-up shared by the small demo programs that the end-to-end tests drive
// under tmux: `--pid-file PATH` records the process id (for signal tests),
// and `--block-winch` keeps SIGWINCH from ever arriving (a resize whose signal
// is lost), then the terminal backend is attached to the screen.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"

// False, with a line on standard error, when there is no terminal.
inline bool attach_demo_terminal(const char* name, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pid-file") == 0 && i + 1 < argc) std::ofstream(argv[i + 1]) << getpid() << "\n";
    if (std::strcmp(argv[i], "--block-winch") == 0) {
      sigset_t winch;
      sigemptyset(&winch);
      sigaddset(&winch, SIGWINCH);
      sigprocmask(SIG_BLOCK, &winch, nullptr);
    }
  }
  std::string refusal;
  auto terminal = screen::open_terminal(&refusal);
  if (!terminal) {
    std::fprintf(stderr, "%s: %s\n", name, refusal.c_str());
    return false;
  }
  screen::attach(std::move(terminal));
  return true;
}
