// setup: chooses the sound-effects and music devices of the game and, on
// Save, installs their drivers and records the choice in miralune.cfg.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos/drives.h"
#include "platform/screen/screen.h"
#include "platform/screen/session.h"
#include "platform/screen/terminal.h"
#include "setup/flow.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kNoTerminalStatus = 1;

// The same text opens kHelp, so a changed option has to be edited in both.
constexpr const char* kUsageLine = "Usage: setup [--keys KEYS [--transcript OUT] | --record KEYS]\n";
constexpr const char* kHelp =
    "Usage: setup [--keys KEYS [--transcript OUT] | --record KEYS]\n"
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
    "  --record KEYS     run in the terminal and write every key taken into KEYS\n"
    "  --keys KEYS       run without a terminal, taking the keys from KEYS\n"
    "  --transcript OUT  with --keys: write the screen of every wait into OUT\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Started by Install while it records or replays keys, Setup takes part:\n"
    "it takes the keys that follow and adds its screens to the same transcript.\n"
    "\n"
    "Exit status: 0 after a run, 1 when the terminal could not be used, 2 for a\n"
    "wrong command line or a key file or transcript that cannot be used, 3 when\n"
    "the keys of a replay ran out.\n";

// The parsed command line. In main a non-empty error outranks help and version.
struct Arguments {
  bool help = false;
  bool version = false;
  // The three file names start empty, and empty is how the checks in read_arguments recognise an
  // option that was not given.
  screen::RunRequest run{"setup", {}, {}, {}};
  std::string error;
};

// "--keys FILE" or "--keys=FILE", and the like; --help or --version alone.
Arguments read_arguments(int argc, char** argv) {
  Arguments args;
  // Keeps the first error, so a later check cannot replace the message about the argument that
  // went wrong first.
  auto wrong = [&](const std::string& error) {
    if (args.error.empty()) args.error = error;
  };
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    // Without '=' find returns npos and substr yields the whole argument. "--keys=run.txt" gives
    // the name "--keys", 6 characters, and its value starts at position 7.
    const std::string_view name = arg.substr(0, arg.find('='));
    std::string* value = name == "--keys"         ? &args.run.keys
                         : name == "--transcript" ? &args.run.transcript
                         : name == "--record"     ? &args.run.record
                                                  : nullptr;
    // Compares the whole argument, not the name, so "--help=x" ends up as an unexpected argument.
    if (arg == "--help") {
      args.help = true;
    } else if (arg == "--version") {
      args.version = true;
    } else if (value != nullptr) {
      // A name shorter than the argument means that '=' was present. Otherwise the next argument
      // is taken as the file name, even if it starts with dashes, and ++i keeps the loop from
      // reading it again as an option.
      if (name.size() < arg.size()) {
        *value = arg.substr(name.size() + 1);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        *value = argv[++i];
      }
      // Catches "--keys=" as well as a lone "--keys" at the end of the line.
      if (value->empty()) wrong("option '" + std::string(name) + "' needs a file name");
    } else {
      wrong("unexpected argument '" + std::string(arg) + "'");
    }
  }
  // argc counts the program name, so 2 means exactly one argument.
  if ((args.help || args.version) && argc != 2) wrong("--help and --version stand alone");
  // The combinations are checked after the loop, which makes the order of the options irrelevant.
  if (!args.run.keys.empty() && !args.run.record.empty()) wrong("--keys and --record cannot go together");
  if (!args.run.transcript.empty() && args.run.keys.empty()) wrong("--transcript goes with --keys");
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = read_arguments(argc, argv);
  if (!args.error.empty()) {
    std::fprintf(stderr, "setup: %s\n%s", args.error.c_str(), kUsageLine);
    return kUsageStatus;
  }
  if (args.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.version) {
    // SETUP_VERSION has to expand to a string literal, because the compiler joins it with its two
    // neighbours.
    std::fputs("setup " SETUP_VERSION "\n", stdout);
    return 0;
  }
  dos::init_drives(argv[0]);

  // Printed when no backend came back and run.error is empty. The lambda hands its address to
  // open_terminal, and the initial text stands unless it is overwritten.
  std::string refusal = "no terminal";
  screen::OpenedRun run = screen::open_run(args.run, [&] { return screen::open_terminal(&refusal); });
  // A missing backend has two outcomes: with an error text the status is 2, without one the
  // terminal's refusal is printed and the status is 1.
  if (!run.backend) {
    if (!run.error.empty()) {
      std::fprintf(stderr, "setup: %s\n", run.error.c_str());
      return kUsageStatus;
    }
    std::fprintf(stderr, "setup: %s\n", refusal.c_str());
    return kNoTerminalStatus;
  }
  // Ownership of the backend moves to the screen here, before run_setup makes its first conio
  // call; run.backend must not be used afterwards.
  screen::attach(std::move(run.backend));
  setup::run_setup();
  screen::flush();
  screen::detach();
  return 0;
}
