#include "platform/dos/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

extern char** environ;

namespace dos {
namespace {

struct Hooks {
  std::function<void()> before, after;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

// The command interpreter's host path: COMSPEC as a host path, or as a DOS
// path on a mapped drive. Empty when there is none.
std::string interpreter() {
  const char* spec = std::getenv("COMSPEC");
  if (!spec || !*spec) return {};
  if (spec[0] == '/') return spec;
  Resolved r;
  if (resolve(spec, r) == Error::none && !r.directory) return r.host;
  return {};
}

Error spawn_error(int err) {
  switch (err) {
    case ENOENT: return Error::file_not_found;
    case ENOEXEC: return Error::invalid_format;
    case ENOMEM: return Error::not_enough_memory;
    default: return Error::access_denied;
  }
}

Error run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd, int* exit_code) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // As the C library's system() does: Ctrl-C and Ctrl-\ while the child runs
  // are the child's; the child starts with them at their defaults.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  struct sigaction ignore {}, saved_int {}, saved_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);

  if (hooks().before) hooks().before();
  sigaction(SIGINT, &ignore, &saved_int);
  sigaction(SIGQUIT, &ignore, &saved_quit);
  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  int status = 0;
  if (err == 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (hooks().after) hooks().after();
  if (err != 0) return spawn_error(err);
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return Error::none;
}

}  // namespace

bool is_program_name(std::string_view path) {
  const std::optional<std::string_view> ext = extension(path);
  return ext && std::find(kProgramExtensions.begin(), kProgramExtensions.end(), *ext) != kProgramExtensions.end();
}

Error spawn(const std::string& name, int* exit_code) {
  std::vector<std::string> candidates;
  if (extension(name)) {
    candidates.push_back(name);
  } else {
    for (std::string_view ext : kProgramExtensions) candidates.push_back(name + "." + std::string(ext));
  }
  for (const auto& candidate : candidates) {
    Resolved r;
    if (resolve(candidate, r) != Error::none || r.directory) continue;
    Resolved here;
    if (Error e = resolve(".", here); e != Error::none) return e;
    if (extension(r.dos) != kBatchExtension) return run(r.host, {name}, here.host, exit_code);
    std::string shell = interpreter();
    if (shell.empty()) continue;  // a batch file needs the command interpreter
    return run(shell, {shell, "/c", candidate}, here.host, exit_code);
  }
  return Error::file_not_found;
}

void set_spawn_hooks(std::function<void()> before, std::function<void()> after) {
  hooks().before = std::move(before);
  hooks().after = std::move(after);
}

}  // namespace dos
