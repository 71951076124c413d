/*
 * Plays the terminal from a queue: pushed keys, mouse events and resizes come out of next_event
 * one a call, in the order pushed, and a present is merely counted.
 */
#include "platform/screen/memory_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen/keys.h"

namespace screen {

void MemoryBackend::push_key(int key) {
  Event e;
  e.type = Event::Type::key;
  e.key = key;
  events_.push_back(e);
}

void MemoryBackend::push_keys(std::string_view text) {
  for (char c : text) push_key(char_key(c));
}

void MemoryBackend::push_mouse(MouseAction action, int x, int y, int button) {
  Event e;
  e.type = Event::Type::mouse;
  e.mouse = MouseEvent{action, x, y, button};
  events_.push_back(e);
}

void MemoryBackend::push_resize() {
  Event e;
  e.type = Event::Type::resize;
  events_.push_back(e);
}

void MemoryBackend::present(const Grid&, int, int, bool) { ++presents_; }

bool MemoryBackend::next_event(Event& event, int timeout_ms) {
  if (events_.empty() && timeout_ms != 0) {
    if (!on_empty_) {
      std::fputs("memory backend: wait on an empty event queue\n", stderr);
      std::abort();
    }
    on_empty_();  // it may queue more events
  }
  // Looks again because the handler may have queued nothing; the wait then ends like one that
  // timed out.
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

MemoryBackend& attach_memory() {
  auto owned = std::make_unique<MemoryBackend>();
  // Taken before the move, and valid after it: only the ownership passes on, the object stays in
  // place.
  MemoryBackend& b = *owned;
  attach(std::move(owned));
  return b;
}

}  // namespace screen
