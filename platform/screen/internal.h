// Links between the pieces of the screen library; not for its users.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/session.h"

namespace screen::internal {

// A new screen starts conio afresh: light grey on black, no pending scan code.
void reset_conio();
// Moves every row up one and blanks the bottom row in the attribute.
void scroll_grid_up(uint8_t attr);

// The replay or recording this program takes part in (session.h), one per
// program. The position, the count of waits and the ran-out mark live in the
// shared file too: save() writes them there, load() reads them back.
struct SharedRun {
  RunMode mode = RunMode::plain;
  bool owner = false;      // this program started the run
  int state_fd = -1;       // the shared file
  int out_fd = -1;         // the transcript or the key file written, -1 for none
  std::string out_name;    // its name, for messages
  std::vector<int> keys;   // a replay's keys
  uint32_t position = 0;   // of the next key
  uint32_t waits = 0;      // waits of the whole run so far
  bool ran_out = false;

  void save() const;
  void load();
};
SharedRun& shared_run();
// Closes the run's descriptors; the program that started it also takes the
// variable out of its environment.
void end_shared_run();

// Ends the program early with `status`, after the program's hook
// (on_early_end).
[[noreturn]] void end_run_early(int status);

// Writes all of `bytes`; false with errno set when the descriptor refused.
bool write_all(int fd, std::string_view bytes);

std::unique_ptr<Backend> make_replay(std::string program);
std::unique_ptr<Backend> make_recording(std::string program, std::unique_ptr<Backend> terminal);

}  // namespace screen::internal
