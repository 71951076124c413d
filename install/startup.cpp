#include "install/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "install/load_report.h"
#include "install/log.h"
#include "install/ops/statements.h"
#include "install/script/load_script.h"
#include "install/script/statement_loop.h"
#include "install/state.h"
#include "install/statement_log.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/process.h"
#include "platform/screen/session.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"

namespace {

constexpr const char* kDefaultScript = "install.s";

constexpr int kUsageStatus = 2;
// With --keys: whether the script reached END.
constexpr int kReachedEnd = 0;
constexpr int kEndedWithoutEnd = 1;

constexpr const char* kUsageLine =
    "Usage: install [--keys KEYS [--transcript OUT] | --record KEYS] [--log LOG] [script]\n";
constexpr const char* kUsage =
    "Usage: install [options] [script]\n"
    "Runs an installation script: \"install.s\" when no name is given. The name is\n"
    "a DOS path, looked for on the drive the installer was started from.\n"
    "\n"
    "DOS drives: DOS_DRIVE_A to DOS_DRIVE_Z name the host directory of a drive,\n"
    "for example DOS_DRIVE_C=$HOME/dos. Without them the directory that holds the\n"
    "installer is drive A: and the current directory is drive C:.\n"
    "\n"
    "  --record KEYS     run in the terminal and write every key taken into the\n"
    "                    key file KEYS (the mouse is off meanwhile)\n"
    "  --keys KEYS       run without a terminal, taking the keys from KEYS\n"
    "  --transcript OUT  with --keys: write the screen of every wait into OUT\n"
    "  --log LOG         write into LOG each statement run and what it did\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "  --                end of the options\n"
    "\n"
    "A program the installer runs (SETUP) takes part in a recording or replay:\n"
    "it takes the keys that follow and adds its screens to the same transcript.\n"
    "\n"
    "Exit status: 0, also when the script does not load (the reason is on\n"
    "standard error). With --keys: 0 when the script reached END, 1 when it ended\n"
    "without, 3 when the keys ran out while a program waited. 2 for a wrong\n"
    "command line, or a key file, transcript or log that cannot be used.\n";

struct Arguments {
  bool help = false;
  bool version = false;
  const char* script = nullptr;  // the first argument that is no option
  std::string keys, transcript, log, record;
  std::string error;             // a wrong command line
};

// The options that name a file, as "--keys FILE" or "--keys=FILE".
struct FileOption {
  std::string_view name;
  std::string Arguments::*value;
};
constexpr FileOption kFileOptions[] = {
    {"--keys", &Arguments::keys},
    {"--transcript", &Arguments::transcript},
    {"--log", &Arguments::log},
    {"--record", &Arguments::record},
};

// Options may stand anywhere; "--" ends them. Only the first script name
// counts: the installer ignores the arguments after it.
Arguments read_arguments(int argc, char** argv) {
  Arguments args;
  auto wrong = [&](const std::string& error) {
    if (args.error.empty()) args.error = error;
  };
  bool options = true;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view arg = argv[i];
    const FileOption* file_option = nullptr;
    for (const FileOption& o : kFileOptions)
      if (arg.substr(0, arg.find('=')) == o.name) file_option = &o;
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      args.help = true;
    } else if (options && arg == "--version") {
      args.version = true;
    } else if (options && file_option != nullptr) {
      const size_t equals = arg.find('=');
      std::string value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        value = argv[++i];
      }
      if (value.empty()) wrong("option '" + std::string(file_option->name) + "' needs a file name");
      args.*(file_option->value) = value;
    } else if (options && arg.substr(0, 2) == "--") {
      wrong("unknown option '" + std::string(arg) + "'");
    } else if (args.script == nullptr) {
      args.script = argv[i];
    }
  }
  if (!args.keys.empty() && !args.record.empty()) wrong("--keys and --record cannot go together");
  if (!args.transcript.empty() && args.keys.empty()) wrong("--transcript goes with --keys");
  return args;
}

// While the window system owns the terminal, DOS standard output goes into
// the screen, and a child program gets the terminal in its normal mode. A
// replay's screen stands for the terminal, whatever standard output is.
void take_terminal(bool replay) {
  dos::set_console_sink([](std::string_view text) { screen::console_write(text); }, replay);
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
  const char* script_name = argument != nullptr ? argument : kDefaultScript;

  reset_installer_state();
  // A key file is read whole before anything else is touched.
  std::string refusal = "no terminal";
  screen::OpenedRun run = screen::open_run({"install", args.keys, args.transcript, args.record}, [&] {
    return open_backend ? open_backend(refusal) : nullptr;
  });
  if (!run.backend) {
    if (!run.error.empty()) {
      std::fprintf(stderr, "install: %s\n", run.error.c_str());
      return kUsageStatus;
    }
    std::fprintf(stderr, "install: %s\n", refusal.c_str());
    return 0;
  }
  std::string why;
  if (!args.log.empty() && !open_install_log(args.log, why)) {
    run.backend.reset();  // ends the run, and gives a terminal back
    std::fprintf(stderr, "install: cannot write the log '%s': %s\n", args.log.c_str(), why.c_str());
    return kUsageStatus;
  }
  const bool replay = run.mode == screen::RunMode::replay;
  // A plain run ends with 0 whatever happened; a replay tells.
  auto status = [replay](int replay_status) { return replay ? replay_status : 0; };
  screen::attach(std::move(run.backend));
  screen::on_early_end([](int code) {
    log_note(code == screen::kStatusKeysRanOut ? "the keys ran out" : "the transcript could not be written");
    close_install_log();
  });
  if (!tui::start()) {
    give_terminal_back();
    close_install_log();
    std::fputs("install: the window system could not start\n", stderr);
    return status(kEndedWithoutEnd);
  }
  take_terminal(replay);

  dos::init_drives(argc > 0 && argv[0] != nullptr ? argv[0] : "install");
  set_source(dos::program_path());

  LoadFailure failure;
  ScriptContext* context = load_script(script_name, &failure);
  if (context == nullptr) {
    give_terminal_back();
    if (argument != nullptr) {
      dos::console_write("Unable to load the specified installation script " + std::string(argument) + "\n");
    } else {
      dos::console_write("Unable to load the default installation script.\n");
    }
    std::fprintf(stderr, "install: %s\n", load_report(script_name, failure).c_str());
    log_note(std::string("the script ") + script_name + " could not be loaded");
    close_install_log();
    return status(kEndedWithoutEnd);
  }

  const bool reached_end =
      run_script(context, keyword_table(), install_log_open() ? statement_logger(script_name, keyword_table())
                                                              : StatementObserver());
  close_text_file();
  // Keys that no wait took mean the run went elsewhere than the recording.
  const size_t left = replay && !run.joined ? screen::keys_left() : 0;

  // Closing the application window stops the window system; without one it
  // is stopped directly.
  if (installer.app_window != nullptr && tui::is_window(installer.app_window)) {
    tui::post_message(installer.app_window, tui::MSG_COMMAND, tui::ID_CLOSE_APPLICATION, 0);
    tui::dispatch_pass();
  }
  give_terminal_back();
  if (left > 0)
    std::fprintf(stderr, "install: %zu key%s of %s %s not taken\n", left, left == 1 ? "" : "s", args.keys.c_str(),
                 left == 1 ? "was" : "were");
  print_closing_text(context);
  release_script(context);
  log_note(reached_end ? "the script reached END" : "the script ended without END");
  close_install_log();
  return status(reached_end ? kReachedEnd : kEndedWithoutEnd);
}
