// What `kit check` finds, and how it is told: in the form compilers use,
// file:line:col: severity: message [name], then the source line, a caret
// under the place, and what to write instead.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

enum class Severity { error, warning, note };

// A second place that a finding refers to.
struct Note {
  int32_t offset;
  int32_t length;
  std::string message;
};

struct Diagnostic {
  Severity severity = Severity::error;
  std::string name;     // shown in brackets; docs/script-language.md lists each
  int32_t offset = -1;  // in the script text; -1 for the file as a whole
  int32_t length = 1;   // bytes under the caret
  std::string message;  // what is wrong, and what the installer does with it
  std::string fix;      // what to write instead; may be empty
  std::vector<Note> notes;
};

// Lines and columns as an editor counts them: a line feed ends a line, with
// the carriage return before it if there is one; columns count bytes (one
// character each in the script's code page) from 1.
class LineMap {
 public:
  explicit LineMap(std::string_view text);
  int line(int32_t offset) const;    // from 1
  int column(int32_t offset) const;  // from 1
  // The line that holds `offset`, without its line end.
  std::string_view line_text(int32_t offset) const;
  int32_t line_start(int32_t offset) const;

 private:
  std::string_view text_;
  std::vector<int32_t> starts_;
  size_t index(int32_t offset) const;
};

// A text from the script as a message may quote it: bytes a terminal would
// take as control codes, and bytes past 127 (the script's code page is not
// the terminal's), become '?'. Cut to `limit` bytes with "...".
std::string shown(std::string_view text, size_t limit = 40);

struct Tally {
  int errors = 0;
  int warnings = 0;
};

// Writes the findings in order of their place, each once, and returns how
// many errors and warnings there were (notes count for nothing).
Tally print_diagnostics(std::ostream& out, const std::string& file, std::string_view text,
                        std::vector<Diagnostic> diagnostics, bool colour);

// "install.s: 2 errors, 1 warning"
void print_summary(std::ostream& out, const std::string& file, const Tally& tally, bool colour);
