// Input for the moments a program waits for a key on the memory screen. Each
// step looks at the screen as it stands, then types its keys. A wait that no
// step expects fails the test and is answered with Esc, so that whatever is
// open closes; a program that keeps waiting is stopped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"

class ScriptedWaits {
 public:
  void attach(screen::MemoryBackend& memory) {
    memory_ = &memory;
    memory.set_empty_queue_handler([this] { on_wait(); });
  }

  // The next time the program waits for input: `look`, then `keys`.
  void when_waiting(std::function<void()> look, std::vector<int> keys) {
    steps_.push_back({std::move(look), std::move(keys)});
  }
  void when_waiting(std::vector<int> keys) { when_waiting(nullptr, std::move(keys)); }
  bool all_steps_taken() const { return next_ == steps_.size(); }

 private:
  struct Step {
    std::function<void()> look;
    std::vector<int> keys;
  };

  void on_wait() {
    if (next_ < steps_.size()) {
      Step& step = steps_[next_++];
      if (step.look) step.look();
      for (int key : step.keys) memory_->push_key(key);
      return;
    }
    ADD_FAILURE() << "the program waits for a key that no step gives";
    if (++stray_ > 20) std::abort();
    memory_->push_key(screen::KEY_ESC);
  }

  screen::MemoryBackend* memory_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int stray_ = 0;
};
