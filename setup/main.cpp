// setup: chooses the sound-effects and music devices of the game and, on
// Save, installs their drivers and records the choice in miralune.cfg.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/drives.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"
#include "setup/flow.h"

namespace {

constexpr const char* kUsageLine = "Usage: setup [--help] [--version]\n";
constexpr const char* kHelp =
    "Usage: setup\n"
    "\n"
    "Chooses the sound card or device that plays the game's sound effects and\n"
    "the one that plays its music, from full-screen menus (Up and Down to move,\n"
    "Enter to select, Esc to cancel Setup), shows the chosen setup and offers\n"
    "Save, Cancel or Revise.\n"
    "\n"
    "Setup works in the current directory, the game's directory. On Save it\n"
    "copies the chosen drivers, which the Install program put there (such as\n"
    "IBMBAK.COM or SBLASTER.COM for sound effects, PCSPKR.ADV or SBFM.ADV for\n"
    "music), to soundrv.com and midpak.adv, and writes the choices into the\n"
    "first three bytes of miralune.cfg, which it also reads at start. Names are\n"
    "matched without regard to case.\n"
    "\n"
    "Exit status: 0 after a run, 1 when the terminal could not be used, 2 for a\n"
    "wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  // Setup takes no arguments but these two.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("setup " SETUP_VERSION "\n", stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "setup: unexpected argument '%s'\n%s", argv[1], kUsageLine);
    return 2;
  }
  dos::init_drives(argv[0]);

  std::string refusal;
  auto terminal = screen::open_terminal(&refusal);
  if (!terminal) {
    std::fprintf(stderr, "setup: %s\n", refusal.c_str());
    return 1;
  }
  screen::attach(std::move(terminal));
  setup::run_setup();
  screen::flush();
  screen::detach();
  return 0;
}
