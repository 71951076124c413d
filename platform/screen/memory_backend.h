// The in-memory backend for tests: the grid is read through screen.h
// (row_text, attr_at, ...); keys and mouse events come from a queue. A wait
// on an empty queue (a timeout other than 0) is a test fault: it calls the
// empty-queue handler, which by default reports and aborts, instead of
// waiting for ever.
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "platform/screen/screen.h"

namespace screen {

class MemoryBackend : public Backend {
 public:
  void push_key(int key);
  void push_keys(std::string_view text);  // plain characters, each with its scan code
  void push_mouse(MouseAction action, int x, int y, int button = 1);
  void push_resize();
  size_t pending() const { return events_.size(); }

  // Called when a wait finds the queue empty; when the handler returns, the
  // wait returns false, or the first event that the handler queued.
  void set_empty_queue_handler(std::function<void()> handler) { on_empty_ = std::move(handler); }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int suspends() const { return suspends_; }

  void present(const Grid& grid, int cursor_x, int cursor_y, bool cursor_visible) override;
  bool next_event(Event& event, int timeout_ms) override;
  void beep() override { ++beeps_; }
  void suspend() override { ++suspends_; }
  void resume() override {}
  bool is_terminal() const override { return false; }
  bool has_colour() const override { return true; }

 private:
  std::deque<Event> events_;
  std::function<void()> on_empty_;
  int beeps_ = 0;
  int presents_ = 0;
  int suspends_ = 0;
};

// Attaches a new memory backend to the screen and returns it (owned by the
// screen until detach()).
MemoryBackend& attach_memory();

}  // namespace screen
