// In-process fixture for the installer's dialogs: the memory screen, the
// window kit started on it, a clean installer state, and a script of steps
// for the moments when the program waits for a key. Each step looks at the
// screen as it stands and then types its keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "install/script/context.h"
#include "install/state.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/screen/screen.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"
#include "screen_picture.h"
#include "scripted_waits.h"

using Keys = std::vector<int>;

inline Keys typed(const std::string& text) {
  Keys keys;
  for (char c : text) keys.push_back(screen::char_key(c));
  return keys;
}

inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The dialog that holds the focus, while one is open.
inline tui::Window open_dialog() {
  tui::Window w = tui::focus_window();
  while (w != nullptr && tui::window_class(w) != tui::DIALOG) w = tui::parent_of(w);
  return w;
}

inline std::string row(int y) { return screen::row_text(y); }
inline std::string at(int x, int y, int width) { return screen::text_at(x, y, width); }

// Points the context at `script` with the read position on the first
// `last_token`, where the statement loop stands when it calls a handler.
inline void place(ScriptContext& context, const std::string& script, const char* last_token) {
  const size_t at = script.find(last_token);
  ASSERT_NE(at, std::string::npos) << last_token;
  context.text_start = script.data();
  context.text_length = static_cast<int32_t>(script.size());
  context.current = script.data() + at;
  context.remaining = static_cast<int32_t>(script.size() - at);
  context.advance = static_cast<uint16_t>(std::strlen(last_token));
}

inline void set_args(ScriptContext& context, std::initializer_list<const char*> args) {
  int i = 0;
  for (const char* arg : args) {
    copy_field(context.args[i], kLineSize, arg);
    context.numbers[i] = static_cast<int16_t>(std::atoi(arg));
    ++i;
  }
}

class UiTest : public ::testing::Test, public ScriptedWaits {
 protected:
  void SetUp() override {
    reset_installer_state();
    installer.dialog_result = RESULT_NONE;
    memory_ = &screen::attach_memory();
    attach(*memory_);
    ASSERT_TRUE(tui::start());
  }

  void TearDown() override {
    tui::stop();
    screen::detach();
    reset_installer_state();
  }

  screen::MemoryBackend& memory() { return *memory_; }

 private:
  screen::MemoryBackend* memory_ = nullptr;
};
