/*
 * Finds the program that a DOS name stands for, runs it on the host and waits for its end. spawn()
 * resolves candidate names in order and hands the first that fits to run(), directly or, for a
 * batch file, through the command interpreter. The hooks are shared by all spawns.
 */
#include "platform/dos/process.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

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
  const std::optional<std::string> spec = host::environment("COMSPEC");
  if (!spec || spec->empty()) return {};
  // A leading slash is taken as a host path and skips resolve().
  if ((*spec)[0] == '/') return *spec;
  Resolved r;
  if (resolve(*spec, r) == Error::none && !r.directory) return r.host;
  return {};
}

Error run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd, int* exit_code) {
  // The second hook runs even when the host call fails; `exit_code` is then left as it was.
  if (hooks().before) hooks().before();
  int code = 0;
  Error e = host::run(program, args, cwd, code);
  if (hooks().after) hooks().after();
  if (e == Error::none && exit_code) *exit_code = code;
  return e;
}

}  // namespace

bool is_program_name(std::string_view path) {
  const std::optional<std::string_view> ext = extension(path);
  return ext && std::find(kProgramExtensions.begin(), kProgramExtensions.end(), *ext) != kProgramExtensions.end();
}

Error spawn(const std::string& name, int* exit_code) {
  std::vector<std::string> candidates;
  // With a dot in its last part, the name is tried only as written.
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
    // The program's first argument is the name as the caller wrote it, without an added extension.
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
