// The replay backend: no terminal, the grid in memory, every wait answered
// at once by the next key of the run, and each wait's screen written to the
// transcript.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/screen/internal.h"
#include "platform/screen/key_file.h"
#include "platform/screen/terminal.h"

namespace screen {
namespace internal {
namespace {

class ReplayBackend final : public Backend {
 public:
  explicit ReplayBackend(std::string program) : program_(std::move(program)) {}
  ~ReplayBackend() override { end_shared_run(); }
  ReplayBackend(const ReplayBackend&) = delete;
  ReplayBackend& operator=(const ReplayBackend&) = delete;

  void present(const Grid&, int, int, bool) override {}

  // A poll finds nothing: keys come only when the program waits, one a
  // wait, and no wait ever passes without one.
  bool next_event(Event& event, int timeout_ms) override {
    if (timeout_ms == 0) return false;
    SharedRun& run = shared_run();
    ++run.waits;
    if (run.position < run.keys.size()) {
      const int key = run.keys[run.position++];
      run.save();
      write_entry(run, "key " + key_label(key));
      event = Event{};
      event.type = Event::Type::key;
      event.key = key;
      return true;
    }
    run.ran_out = true;
    run.save();
    write_entry(run, "no key left");
    if (run.out_fd >= 0) {
      std::fprintf(stderr, "%s: the keys ran out at wait %u; its screen ends the transcript %s\n", program_.c_str(),
                   run.waits, run.out_name.c_str());
    } else {
      std::fprintf(stderr, "%s: the keys ran out at wait %u; its screen:\n%s", program_.c_str(), run.waits,
                   screen_text().c_str());
    }
    end_run_early(kStatusKeysRanOut);
  }

  void beep() override {}
  void suspend() override { shared_run().save(); }
  // A child of ours may have taken keys; when they ran out there, the run
  // ends here too, and the child has named the wait.
  void resume() override {
    SharedRun& run = shared_run();
    run.load();
    if (run.ran_out) end_run_early(kStatusKeysRanOut);
  }
  bool is_terminal() const override { return false; }
  bool has_colour() const override { return true; }
  bool fixed_clock() const override { return true; }

 private:
  void write_entry(const SharedRun& run, const std::string& what) {
    if (run.out_fd < 0) return;
    const std::string entry = "--- wait " + std::to_string(run.waits) + ": " + program_ + ", " + what + "\n" +
                              screen_text();
    if (write_all(run.out_fd, entry)) return;
    std::fprintf(stderr, "%s: cannot write the transcript '%s': %s\n", program_.c_str(), run.out_name.c_str(),
                 std::strerror(errno));
    end_run_early(kStatusRunFailed);
  }

  std::string program_;
};

}  // namespace

std::unique_ptr<Backend> make_replay(std::string program) {
  return std::make_unique<ReplayBackend>(std::move(program));
}

}  // namespace internal

std::string screen_text() {
  const Grid& cells = grid();
  std::string out;
  out.reserve(kRows * (kColumns * 3 + 1));
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) append_utf8(out, cp437_to_unicode(cells[y][x].ch));
    out += '\n';
  }
  return out;
}

}  // namespace screen
