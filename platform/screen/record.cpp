// The recording backend: the terminal as it is, and every key the program
// takes written to the key file as it is taken. So that the recorded run is
// the run a replay gives, a key reaches the program only when it waits for
// one, one key a wait, as in a replay (keys typed ahead are kept for the
// waits that follow, and a key pressed while the program is busy reaches its
// next wait), and the program gets nothing that a key file cannot hold: no
// mouse, no key without a name.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/screen/internal.h"
#include "platform/screen/key_file.h"
#include "platform/screen/terminal.h"

namespace screen {
namespace internal {
namespace {

class RecordingBackend final : public Backend {
 public:
  RecordingBackend(std::string program, std::unique_ptr<Backend> terminal)
      : program_(std::move(program)), terminal_(std::move(terminal)) {
    seekable_ = ::lseek(shared_run().out_fd, 0, SEEK_CUR) >= 0;
  }
  ~RecordingBackend() override {
    terminal_.reset();  // the terminal goes back first
    end_shared_run();
  }
  RecordingBackend(const RecordingBackend&) = delete;
  RecordingBackend& operator=(const RecordingBackend&) = delete;

  void present(const Grid& grid, int x, int y, bool visible) override { terminal_->present(grid, x, y, visible); }

  bool next_event(Event& event, int timeout_ms) override {
    Event in;
    if (timeout_ms == 0) {
      while (terminal_->next_event(in, 0)) {
        if (in.type == Event::Type::key) {
          if (!key_label(in.key).empty()) held_.push_back(in.key);
        } else if (in.type != Event::Type::mouse) {
          event = in;
          return true;
        }
      }
      return false;
    }
    if (!held_.empty()) {
      event = Event{};
      event.type = Event::Type::key;
      event.key = held_.front();
      held_.pop_front();
      record(event.key);
      return true;
    }
    for (;;) {
      if (!terminal_->next_event(in, timeout_ms)) return false;
      const bool dropped = in.type == Event::Type::mouse || (in.type == Event::Type::key && key_label(in.key).empty());
      if (!dropped) {
        if (in.type == Event::Type::key) record(in.key);
        event = in;
        return true;
      }
      // A bounded wait may simply pass; a wait without end waits on.
      if (timeout_ms > 0) return false;
    }
  }

  void beep() override { terminal_->beep(); }
  // A child of ours appends to the key file: no text line stays open.
  void suspend() override {
    text_.clear();
    terminal_->suspend();
  }
  void resume() override {
    terminal_->resume();
    announced_ = false;
  }
  bool is_terminal() const override { return terminal_->is_terminal(); }
  bool has_colour() const override { return terminal_->has_colour(); }

 private:
  // Named keys stand on lines of their own. Typed characters gather on one
  // text line, written again with each character, so that the file is whole
  // after every key; a double quote ends its line, so that no text can read
  // as a shorter one followed by a comment.
  void record(int key) {
    const int fd = shared_run().out_fd;
    if (!announced_) {
      text_.clear();
      write(fd, "# " + program_ + "\n");
      announced_ = true;
    }
    const int c = typed_character(key);
    if (c < 0) {
      text_.clear();
      write(fd, key_name(key) + "\n");
      return;
    }
    const bool extend = seekable_ && !text_.empty();
    if (!extend) text_start_ = seekable_ ? ::lseek(fd, 0, SEEK_CUR) : -1;
    append_utf8(text_, cp437_to_unicode(static_cast<uint8_t>(c)));
    if (extend) ::lseek(fd, text_start_, SEEK_SET);
    write(fd, "\"" + text_ + "\"\n");
    if (c == '"' || !seekable_) text_.clear();
  }

  void write(int fd, const std::string& line) {
    if (write_all(fd, line) || failed_) return;
    failed_ = true;
    std::fprintf(stderr, "%s: cannot write the key file '%s': %s\n", program_.c_str(), shared_run().out_name.c_str(),
                 std::strerror(errno));
  }

  std::string program_;
  std::unique_ptr<Backend> terminal_;
  std::deque<int> held_;  // keys typed while the program did not wait
  bool announced_ = false;  // the program's name heads its keys
  std::string text_;        // the open text line, empty when none
  off_t text_start_ = -1;   // where it starts in the key file
  bool seekable_ = false;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_recording(std::string program, std::unique_ptr<Backend> terminal) {
  return std::make_unique<RecordingBackend>(std::move(program), std::move(terminal));
}

}  // namespace internal
}  // namespace screen
