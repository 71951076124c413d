/*
 * Runs the check command: it reads the options, loads each named script under the installer's size
 * limits, and prints what is found with a summary line. check_command hands each script to
 * check_file, which takes the bytes from a file or standard input and passes them through
 * load_text. A text that loads goes on to check_text and the script checker; a load failure is
 * printed as a finding on the file instead. One KitDisk serves all scripts of a run, so its cached
 * answers carry over from one script to the next.
 */
#include "tools/kit/check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>

#include "format/lzss.h"
#include "install/script/load_script.h"
#include "tools/kit/check_kit.h"
#include "tools/kit/check_script.h"
#include "tools/kit/files.h"

namespace {

constexpr const char* kUsage = "usage: kit check [--kit DIR] [--werror] SCRIPT...\n";
constexpr const char* kHelp =
    "usage: kit check [--kit DIR] [--werror] SCRIPT...\n"
    "Reads each installation script (plain or LZSS; - is standard input) as the\n"
    "installer runs it, following every jump and both sides of every IF, and tells\n"
    "what the installer would do that the text does not say: file:line:col: error or\n"
    "warning, the line, a caret, the fix.\n"
    "\n"
    "  --kit DIR  the kit as the installer sees it (DIR is its drive A:, the installer\n"
    "             in its root): also check what COPY, DECODE, SPAWN, BRAND, RENAME and\n"
    "             IF SOURCE find there\n"
    "  --werror   a warning fails the check too\n"
    "\n"
    "Exit status: 0 no error, 1 an error (or a warning with --werror), 2 wrong usage.\n";
constexpr int kUsageStatus = 2;
// The installer loads a script of at most this many bytes, expanded or not.
constexpr auto kLargestScript = static_cast<size_t>(kMaxScriptLength);

// Returns the status as well as printing, so that a caller can leave with `return usage(...)`.
int usage(std::ostream& err, const std::string& problem) {
  err << "kit check: " << problem << "\n" << kUsage;
  return kUsageStatus;
}

// An empty NO_COLOR counts as not set. The stream buffers are compared because `err` may be
// another stream, such as a string stream, which must get no escape codes even while the standard
// error is a terminal.
bool colour_wanted(const std::ostream& err) {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && no_colour[0] != '\0') return false;
  return err.rdbuf() == std::cerr.rdbuf() && ::isatty(STDERR_FILENO) == 1;
}

// Offset -1 puts the finding on the file as a whole: the report then prints no line, column or
// source text.
Diagnostic file_error(const char* name, std::string message, std::string fix = "") {
  return {Severity::error, name, -1, 1, std::move(message), std::move(fix), {}};
}

const char* kRefused = "the installer refuses to load it (\"Unable to load the specified installation script\")";

// The text as the installer's loader gives it, or the reason it gives none.
bool load_text(const Bytes& file, Bytes& text, std::vector<Diagnostic>& found) {
  // Bytes without an LZSS header are taken as plain text. `text` is filled before the size test,
  // so that the finding for a script too large can still show the line where the limit falls.
  uint32_t expanded = 0;
  if (!read_lzss_header(file.data(), file.size(), expanded)) {
    text = file;
    if (file.size() <= kLargestScript) return true;
    Diagnostic d = file_error("script-too-large",
                              "the script is " + std::to_string(file.size()) + " bytes, over the " +
                                  std::to_string(kLargestScript) + " the installer loads: " + kRefused,
                              "make it shorter: share routines, and move long texts into files");
    // The first byte past the limit. It lies inside the text, because the file is longer than the
    // limit here.
    d.offset = static_cast<int32_t>(kLargestScript);
    found.push_back(d);
    return false;
  }
  // The limit holds twice for a compressed script: for the file as stored, and below for the size
  // its header announces. Both are tested before the buffer is made, so a header with a huge size
  // allocates nothing.
  if (file.size() > kLargestScript) {
    found.push_back(file_error("script-too-large",
                               "the LZSS file is " + std::to_string(file.size()) + " bytes, over the " +
                                   std::to_string(kLargestScript) + " the installer loads: " + kRefused,
                               "make the script shorter"));
    return false;
  }
  if (expanded > kLargestScript) {
    found.push_back(file_error("script-too-large",
                               "the LZSS file expands to " + std::to_string(expanded) + " bytes, over the " +
                                   std::to_string(kLargestScript) + " the installer takes: " + kRefused,
                               "make the script shorter"));
    return false;
  }
  // The buffer has exactly the announced size, which is also the room the expander is given. A
  // stream that ends properly but writes fewer bytes is refused too, hence the test of `written`
  // beside the status.
  text.assign(expanded, 0);
  const ExpandResult r =
      lzss_expand(file.data() + kLzssHeaderSize, file.size() - kLzssHeaderSize, text.data(), text.size());
  if (r.status != ExpandStatus::ok || r.written != expanded) {
    found.push_back(file_error("damaged-script", std::string("the LZSS stream is damaged: ") + kRefused,
                               "make it again with kit compress"));
    return false;
  }
  return true;
}

// All of standard input.
bool read_input(Bytes& data, std::string& error) {
  // Reaching the end of input does not set badbit, so an empty input is a successful read of no
  // bytes.
  data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  if (std::cin.bad()) error = "standard input: read error";
  return !std::cin.bad();
}

}  // namespace

Tally check_file(const std::string& path, KitDisk* kit, std::ostream& err, bool colour) {
  Bytes file, text;
  std::string error;
  std::vector<Diagnostic> found;
  // "-" is standard input, named as compilers name it.
  const bool from_input = path == "-";
  const std::string name = from_input ? "<stdin>" : path;
  if (!(from_input ? read_input(file, error) : read_file(path, file, error))) {
    // Keeps the reason after the last ": " and drops what comes before it, since the report names
    // the file itself: "standard input: read error" becomes "cannot read it: read error".
    found.push_back(file_error("unreadable", "cannot read it: " + error.substr(error.rfind(": ") + 2)));
  } else if (load_text(file, text, found)) {
    // The view points into `text`, which stays in place until the check has printed its findings.
    return check_text(name, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), kit, err,
                      colour);
  }
  // Reached when the script could not be read or loaded. `text` is empty after a failed read,
  // which does no harm: that finding has no offset, so no source line is looked up.
  const std::string_view shown_text(reinterpret_cast<const char*>(text.data()), text.size());
  const Tally tally = print_diagnostics(err, name, shown_text, std::move(found), colour);
  print_summary(err, name, tally, colour);
  return tally;
}

Tally check_text(const std::string& name, std::string_view text, KitDisk* kit, std::ostream& err, bool colour) {
  const Tally tally = print_diagnostics(err, name, text, check_script(text, kit), colour);
  print_summary(err, name, tally, colour);
  return tally;
}

// Arguments are taken from left to right, and --help or a wrong option ends the run on the spot.
// No script is opened before all arguments have been read.
int check_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string kit_dir;
  bool have_kit = false, werror = false, options = true;
  std::vector<std::string> scripts;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" each argument is a script name, even one that starts with a dash.
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--help") {
      out << kHelp;
      return 0;
    } else if (options && a == "--werror") {
      werror = true;
    } else if (options && (a == "--kit" || a.rfind("--kit=", 0) == 0)) {
      // The separate form takes the next argument whatever it looks like, so "--kit --werror"
      // names a directory "--werror". In the joined form the name starts after the six characters
      // of "--kit=". A later --kit replaces an earlier one.
      if (a == "--kit" && i + 1 == args.size()) return usage(err, "--kit needs the kit's directory");
      kit_dir = a == "--kit" ? args[++i] : a.substr(6);
      // Kept apart from `kit_dir`, so that an empty directory name is still checked and refused.
      have_kit = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this branch and goes on as a script name, standard input.
      return usage(err, "unknown option '" + a + "'");
    } else {
      scripts.push_back(a);
    }
  }
  if (scripts.empty()) return usage(err, "no script named");
  std::unique_ptr<KitDisk> kit;
  if (have_kit) {
    std::error_code ec;
    // With an error code the test does not throw: a path that cannot be examined counts as no
    // directory.
    if (!std::filesystem::is_directory(kit_dir, ec)) return usage(err, "--kit " + kit_dir + ": not a directory");
    kit = std::make_unique<KitDisk>(kit_dir);
  }
  const bool colour = colour_wanted(err);
  bool failed = false;
  for (const std::string& script : scripts) {
    const Tally t = check_file(script, kit.get(), err, colour);
    // The script has been checked before `failed` is looked at, so one bad script does not keep
    // the later ones from being reported.
    failed = failed || t.errors > 0 || (werror && t.warnings > 0);
  }
  return failed ? 1 : 0;
}
