// Runs that test themselves. A replay runs without a terminal: the grid
// stays in memory, every wait for input takes the next key of a key file
// (key_file.h) at once, and the whole screen of each wait is appended to a
// transcript. A recording is an ordinary run in the terminal that also writes
// every key the program took into a key file.
//
// One key file drives a whole run: a program of ours started by a replay or
// a recording joins it. The starting program keeps the run in a small shared
// file, inherited as an open descriptor whose number INSTALLKIT_RUN names in
// the environment: the keys, the position of the next one, the count of
// waits, and the descriptor of the transcript or key file, which every
// program appends to in turn. The parent writes its position before a child
// starts and reads it back when the child has ended, so the child takes the
// keys that follow and the parent goes on after the last one it took. A
// program that is not ours ignores the variable and the descriptors.
//
// Transcript: for each wait, a heading line and the 25 rows of the screen,
// each exactly 80 characters (CP437 as UTF-8, trailing blanks kept):
//
//   --- wait 3: install, key Enter
//   ╔══ ... 25 rows
//
// The last entry of a replay whose keys ran out reads "no key left".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace screen {

// A replay ended at a wait that found no key left.
constexpr int kStatusKeysRanOut = 3;
// A key file, transcript or key file to record that cannot be read or
// written: the status of a wrong command line.
constexpr int kStatusRunFailed = 2;

// The environment variable that names the run's shared descriptor.
constexpr const char* kRunVariable = "INSTALLKIT_RUN";

enum class RunMode { plain, replay, record };

struct RunRequest {
  std::string program;     // "install", "setup": names it in transcripts, key files and messages
  std::string keys;        // a key file to replay, or empty
  std::string transcript;  // where a replay writes its screens, or empty for none
  std::string record;      // a key file to record into, or empty
};

struct OpenedRun {
  std::unique_ptr<Backend> backend;  // null when the run cannot start
  RunMode mode = RunMode::plain;
  bool joined = false;  // a run that a parent of ours started
  // Why there is no backend, as a line for standard error after the
  // program's name (the key file's faults as "FILE:LINE:COLUMN: error: ...").
  // Empty when only the terminal is missing.
  std::string error;
};

// The backend for a run: a replay for `keys`, a recording for `record` on
// the terminal, the run of a parent when the environment names one (and the
// request names neither), else the terminal as it is. The terminal is opened
// through `open_terminal` (null when there is none).
OpenedRun open_run(const RunRequest& request, const std::function<std::unique_ptr<Backend>()>& open_terminal);

// Called before a replay ends the program early, with the status it ends
// with: kStatusKeysRanOut when a wait found no key (after its screen went to
// the transcript and standard error named it; also when that happened in a
// child), kStatusRunFailed when the transcript could not be written. The
// program writes what it still must.
void on_early_end(std::function<void(int status)> hook);

// The keys of the replay that no wait has taken (0 outside a replay).
size_t keys_left();

// The screen as a transcript shows it: 25 lines of 80 characters.
std::string screen_text();

}  // namespace screen
