#include "install/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "install/load_report.h"
#include "install/script/load_script.h"
#include "install/script/statement_loop.h"
#include "install/state.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/process.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"

namespace {

constexpr const char* kDefaultScript = "install.s";

constexpr int kUsageStatus = 2;
constexpr const char* kUsageLine = "Usage: install [--help] [--version] [script]\n";
constexpr const char* kUsage =
    "Usage: install [script]\n"
    "Runs an installation script: \"install.s\" when no name is given. The name is\n"
    "a DOS path, looked for on the drive the installer was started from.\n"
    "\n"
    "DOS drives: DOS_DRIVE_A to DOS_DRIVE_Z name the host directory of a drive,\n"
    "for example DOS_DRIVE_C=$HOME/dos. Without them the directory that holds the\n"
    "installer is drive A: and the current directory is drive C:.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         end of the options\n"
    "\n"
    "Exit status: 0 after every run, also when the script does not load (the\n"
    "reason is on standard error); 2 for an unknown option.\n";

struct Arguments {
  bool help = false;
  bool version = false;
  const char* script = nullptr;  // the first argument that is no option
  std::string error;             // a wrong command line
};

// Options may stand anywhere; "--" ends them. Only the first script name
// counts: the installer ignores the arguments after it.
Arguments read_arguments(int argc, char** argv) {
  Arguments args;
  bool options = true;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      args.help = true;
    } else if (options && arg == "--version") {
      args.version = true;
    } else if (options && arg.substr(0, 2) == "--") {
      if (args.error.empty()) args.error = "unknown option '" + std::string(arg) + "'";
    } else if (args.script == nullptr) {
      args.script = argv[i];
    }
  }
  return args;
}

// While the window system owns the terminal, DOS standard output goes into
// the screen, and a child program gets the terminal in its normal mode.
void take_terminal() {
  dos::set_console_sink([](std::string_view text) { screen::console_write(text); });
  screen::Backend* backend = screen::backend();
  dos::set_spawn_hooks([backend] { backend->suspend(); }, [backend] { backend->resume(); });
}

void give_terminal_back() {
  tui::stop();
  dos::set_console_sink({});
  dos::set_spawn_hooks({}, {});
  if (screen::attached()) screen::detach();
}

// The directory the installer was started from: its DOS path cut at the last
// backslash after the first character, or empty. A path too long for the
// field is cut there, so that every path joined to it is refused as too long.
void set_source(const std::string& program) {
  size_t cut = 0;
  for (size_t i = program.size(); i-- > 1;) {
    if (program[i] == '\\') {
      cut = i;
      break;
    }
  }
  copy_field(installer.source_root, kPathSize, program.substr(0, cut).c_str());
  if (program.empty()) return;
  dos::select_drive(program[0] - 64);  // a failed change is ignored
  installer.source_drive = static_cast<uint8_t>(program[0]);
}

// The first quoted text from where the script stopped, split into lines at
// a backslash and n or N. One empty line when there is no quote.
void print_closing_text(const ScriptContext* context) {
  const char* end = context->text_start + context->text_length;
  const char* from = context->current;
  if (from < context->text_start || from > end) from = end;
  const char* open = static_cast<const char*>(std::memchr(from, '"', static_cast<size_t>(end - from)));
  std::string out;
  if (open != nullptr) {
    const char* close = static_cast<const char*>(std::memchr(open + 1, '"', static_cast<size_t>(end - open - 1)));
    if (close == nullptr) close = end;
    for (const char* p = open + 1; p < close; ++p) {
      if (*p == '\\' && p + 1 < close && (p[1] == 'n' || p[1] == 'N')) {
        out += '\n';
        ++p;
      } else {
        out += *p;
      }
    }
  }
  out += '\n';
  dos::console_write(out);
}

}  // namespace

int installer_main(int argc, char** argv, const BackendOpener& open_backend) {
  const Arguments args = read_arguments(argc, argv);
  if (!args.error.empty()) {
    std::fprintf(stderr, "install: %s\n%s", args.error.c_str(), kUsageLine);
    return kUsageStatus;
  }
  if (args.help) {
    dos::console_write(kUsage);
    return 0;
  }
  if (args.version) {
    dos::console_write("install " INSTALL_VERSION "\n");
    return 0;
  }
  const char* argument = args.script;

  reset_installer_state();
  std::string refusal = "no terminal";
  std::unique_ptr<screen::Backend> backend = open_backend ? open_backend(refusal) : nullptr;
  if (!backend) {
    std::fprintf(stderr, "install: %s\n", refusal.c_str());
    return 0;
  }
  screen::attach(std::move(backend));
  if (!tui::start()) {
    give_terminal_back();
    std::fputs("install: the window system could not start\n", stderr);
    return 0;
  }
  take_terminal();

  dos::init_drives(argc > 0 && argv[0] != nullptr ? argv[0] : "install");
  set_source(dos::program_path());

  const char* name = argument != nullptr ? argument : kDefaultScript;
  LoadFailure failure;
  ScriptContext* context = load_script(name, &failure);
  if (context == nullptr) {
    give_terminal_back();
    if (argument != nullptr) {
      dos::console_write("Unable to load the specified installation script " + std::string(argument) + "\n");
    } else {
      dos::console_write("Unable to load the default installation script.\n");
    }
    std::fprintf(stderr, "install: %s\n", load_report(name, failure).c_str());
    return 0;
  }

  run_script(context, keyword_table());

  // Closing the application window stops the window system; without one it
  // is stopped directly.
  if (installer.app_window != nullptr && tui::is_window(installer.app_window)) {
    tui::post_message(installer.app_window, tui::MSG_COMMAND, tui::ID_CLOSE_APPLICATION, 0);
    tui::dispatch_pass();
  }
  give_terminal_back();
  print_closing_text(context);
  release_script(context);
  return 0;
}
