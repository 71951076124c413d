// The window kit on the memory screen: a fixture that starts it, a record of
// the messages a dialog procedure saw, and scripted input for the moments
// when a modal loop waits.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/screen/screen.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"
#include "scripted_waits.h"

struct Seen {
  tui::Window window;
  int message;
  tui::Param p1, p2;
};

// Every message that reached a recording procedure, in order.
inline std::vector<Seen>& seen() {
  static std::vector<Seen> log;
  return log;
}

inline int recording_proc(tui::Window w, int message, tui::Param p1, tui::Param p2) {
  seen().push_back({w, message, p1, p2});
  return tui::default_proc(w, message, p1, p2);
}

// The commands (p2 == 0) and notifications that reached the procedure.
inline std::vector<std::pair<tui::Param, tui::Param>> commands_seen() {
  std::vector<std::pair<tui::Param, tui::Param>> out;
  for (const Seen& s : seen())
    if (s.message == tui::MSG_COMMAND) out.emplace_back(s.p1, s.p2);
  return out;
}

inline std::vector<int> messages_seen(tui::Window w) {
  std::vector<int> out;
  for (const Seen& s : seen())
    if (s.window == w) out.push_back(s.message);
  return out;
}

class TextuiTest : public ::testing::Test, public ScriptedWaits {
 protected:
  void SetUp() override {
    seen().clear();
    memory_ = &screen::attach_memory();
    attach(*memory_);
    ASSERT_TRUE(tui::start());
  }

  void TearDown() override {
    tui::stop();
    screen::detach();
  }

  screen::MemoryBackend& memory() { return *memory_; }

  static std::string row(int y) { return screen::row_text(y); }
  static std::string at(int x, int y, int width) { return screen::text_at(x, y, width); }
  static uint8_t attr(int x, int y) { return screen::attr_at(x, y); }
  static uint8_t attr_of(tui::ColourPair p) { return static_cast<uint8_t>(((p.bg & 7) << 4) | (p.fg & 15)); }

 private:
  screen::MemoryBackend* memory_ = nullptr;
};
