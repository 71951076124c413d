// Setup in process: drive C: is a fresh temporary directory and the current
// one, the screen is the in-memory one, and keys are scripted. A test can
// also look at the screen each time setup waits for a key: at_wait() queues
// steps, and each wait on an empty key queue runs the next one, which reads
// the screen and pushes the keys that go on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/screen/screen.h"
#include "screen_picture.h"
#include "setup/config.h"
#include "temp_dir.h"

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::configure_drives({{'C', dir.str()}}, 'C');
    pool_size_ = dos::pool_size();
    keys_ = &screen::attach_memory();
    keys_->set_empty_queue_handler([this] { next_step(); });
    setup::selection = {-7, -7, -7};  // load_setup must fill it
  }
  void TearDown() override {
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted waits never came";
    screen::detach();
    dos::set_pool_size(pool_size_);
  }

  void press(std::initializer_list<int> keys) {
    for (int k : keys) keys_->push_key(k);
  }
  void press_times(int key, int times) {
    for (int i = 0; i < times; ++i) keys_->push_key(key);
  }
  void at_wait(std::function<void()> step) { steps_.push_back(std::move(step)); }
  size_t pending_keys() const { return keys_->pending(); }

  // Rows and columns from 1, as setup counts them.
  static std::string row(int r) { return screen::row_text(r - 1); }
  static std::string text_at(int column, int r, int width) { return screen::text_at(column - 1, r - 1, width); }
  static uint8_t ch_at(int column, int r) { return screen::get(column - 1, r - 1).ch; }
  static uint8_t attr_at(int column, int r) { return screen::attr_at(column - 1, r - 1); }
  static std::string blank_row() { return std::string(80, ' '); }
  // Pictures of the screen (screen_picture.h): a block, whole rows, a field.
  static std::string picture(int column, int r, int width, int height) {
    return screen_picture(column - 1, r - 1, width, height);
  }
  static std::string rows(int first, int last) { return screen_rows(first - 1, last - 1); }
  static std::string line(int column, int r, int width) { return screen_line(column - 1, r - 1, width); }

  // The text under the highlight attribute, or empty when nothing is lit.
  static std::string highlighted() {
    std::string out;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (attr_at(c, r) == 0x4E) out += static_cast<char>(ch_at(c, r));
    return out;
  }
  static int highlighted_row() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (attr_at(c, r) == 0x4E) return r;
    return 0;
  }

  // Host name of a DOS name in the directory, matched case-blind.
  std::optional<std::filesystem::path> find(const std::string& name) const {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (lower(e.path().filename().string()) == lower(name)) return e.path();
    return std::nullopt;
  }
  std::optional<std::string> contents(const std::string& name) const {
    auto p = find(name);
    if (!p) return std::nullopt;
    return TempDir::read_file(*p);
  }
  // Every file of the directory: lower-case name -> bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      out[lower(e.path().filename().string())] = TempDir::read_file(e.path());
    return out;
  }

  static std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  }

  TempDir dir;

 private:
  void next_step() {
    if (steps_.empty()) {
      // A wait the test did not expect: Esc ends every wait of setup.
      ADD_FAILURE() << "setup waited for a key that the test did not script";
      if (++unscripted_ > 50) std::abort();
      keys_->push_key(screen::KEY_ESC);
      return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    if (keys_->pending() == 0) {
      ADD_FAILURE() << "a scripted wait pushed no key";
      keys_->push_key(screen::KEY_ESC);
    }
  }

  screen::MemoryBackend* keys_ = nullptr;
  std::deque<std::function<void()>> steps_;
  uint32_t pool_size_ = 0;
  int unscripted_ = 0;
};
