#include "platform/screen/terminal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>

#include "platform/screen/curses_port.h"
#include "platform/screen/display.h"
#include "platform/screen/keys.h"

namespace screen {
namespace {

namespace port = curses_port;

constexpr int kEscDelayMs = 75;
constexpr uint64_t kDoubleClickMs = 400;
// The bytes of one UTF-8 character or one escape sequence arrive together; a
// longer gap ends them.
constexpr int kSequenceGapMs = 20;

// The signals after which the terminal is given back before the default
// action ends the program.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool g_open = false;  // a terminal backend holds the terminal

extern "C" void on_fatal_signal(int sig) {
  if (g_open) port::end();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered with its default action once the handler returns
}

extern "C" void at_exit_restore() {
  if (g_open) port::end();
}

// The display's writer on curses.
class CursesWriter final : public TerminalWriter {
 public:
  CursesWriter() : has_colours_(port::start_colours()) {}

  int rows() const override { return port::rows(); }
  int cols() const override { return port::cols(); }
  int colours() const override { return has_colours_ ? port::colours() : 0; }
  int colour_pairs() const override { return has_colours_ ? port::colour_pairs() : 0; }
  void define_pair(short pair, short foreground, short background) override {
    port::init_pair(pair, foreground, background);
  }
  void put(int x, int y, char32_t ch, Style style) override { port::put(y, x, ch, how(style), style.pair); }
  void put_text(int x, int y, std::string_view text, Style style) override {
    port::put_text(y, x, text.data(), static_cast<int>(text.size()), how(style));
  }
  void clear() override {
    port::erase();
    port::redraw_all();
  }
  void place_cursor(int x, int y, bool visible) override { port::place_cursor(y, x, visible); }
  void flush() override { port::refresh(); }

 private:
  static unsigned how(Style style) {
    return (style.bold ? port::bold : port::plain) | (style.reverse ? port::reverse : port::plain);
  }

  bool has_colours_;
};

class TerminalBackend : public Backend {
 public:
  TerminalBackend() : display_(writer_) {
    rows_ = port::rows();
    cols_ = port::cols();
    install_signals();
    g_open = true;
    static bool registered = false;
    if (!registered) registered = std::atexit(at_exit_restore) == 0;
    display_.repaint();
  }

  ~TerminalBackend() override {
    g_open = false;
    port::close();
    remove_signals();
  }

  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const Grid& grid, int x, int y, bool visible) override { display_.present(grid, x, y, visible); }

  bool next_event(Event& event, int timeout_ms) override {
    uint64_t deadline = timeout_ms > 0 ? now_ms() + static_cast<uint64_t>(timeout_ms) : 0;
    for (;;) {
      if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
        return true;
      }
      int wait = timeout_ms;
      if (timeout_ms > 0) {
        uint64_t now = now_ms();
        if (now >= deadline) return false;
        wait = static_cast<int>(deadline - now);
      }
      // For a wait without end, nothing means the terminal is gone.
      int in = port::read(wait);
      if (in == port::in_none) return false;
      read_input(in);
      if (timeout_ms == 0 && pending_.empty()) return false;
    }
  }

  void beep() override { port::ring(); }

  void suspend() override {
    display_.suspend();
    port::end();
  }

  void resume() override {
    port::resume();
    display_.resume();
  }

  bool is_terminal() const override { return true; }
  bool has_colour() const override { return display_.mode() != ColourMode::mono; }

 private:
  void install_signals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
      sigaction(kFatalSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler == SIG_IGN) continue;  // as under nohup: stays ignored
      sigaction(kFatalSignals[i], &sa, nullptr);
    }
  }

  void remove_signals() {
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &saved_[i], nullptr);
  }

  void push(const Event& e) { pending_.push_back(e); }

  void push_key(int key) {
    Event e;
    e.type = Event::Type::key;
    e.key = key;
    push(e);
  }

  void push_mouse(MouseAction action, int x, int y, int button) {
    Event e;
    e.type = Event::Type::mouse;
    e.mouse = MouseEvent{action, x, y, button};
    push(e);
  }

  void read_input(int in) {
    switch (in) {
      case port::in_resize: {
        display_.repaint();
        // curses may report one change twice; the event says the size changed.
        if (port::rows() != rows_ || port::cols() != cols_) {
          rows_ = port::rows();
          cols_ = port::cols();
          Event e;
          e.type = Event::Type::resize;
          push(e);
        }
        return;
      }
      case port::in_mouse: read_mouse(); return;
      case 27: read_escape(); return;
      case 0: return;  // Ctrl-Space and the like: no BIOS key
      default: break;
    }
    if (in >= 0x80 && in <= 0xFF) {
      read_high_byte(in);
    } else if (in < 0x80) {
      push_key(char_key(static_cast<char>(in)));
    } else if (int key = function_key(in)) {
      push_key(key);
    }
  }

  // Esc alone, or Alt with the letter that follows it at once. An escape
  // sequence that curses does not know is swallowed whole rather than read
  // as Esc and text.
  void read_escape() {
    int next = port::read(0);  // curses has already waited its Esc delay
    if (next == port::in_none) {
      push_key(KEY_ESC);
    } else if (next == '[' || next == 'O') {
      int b;
      do b = port::read(kSequenceGapMs);
      while (b != port::in_none && !(b >= 0x40 && b <= 0x7E));
    } else if (next < 0x80 && letter_scan(static_cast<char>(next))) {
      push_key(alt_key(static_cast<char>(next)));
    } else {
      push_key(KEY_ESC);
      port::unread(next);
    }
  }

  // A byte with the eighth bit set: the start of a UTF-8 character, or Alt
  // with a letter in the terminal's meta form ('a' | 0x80).
  void read_high_byte(int lead) {
    int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t code = length > 0 ? static_cast<char32_t>(lead & (0x7F >> length)) : 0;
    int got = 1;
    while (got < length) {
      int b = port::read(kSequenceGapMs);
      if (b == port::in_none) break;
      if (b > 0xFF || (b & 0xC0) != 0x80) {
        port::unread(b);
        break;
      }
      code = (code << 6) | static_cast<char32_t>(b & 0x3F);
      ++got;
    }
    if (length > 0 && got == length) {
      int byte = unicode_to_cp437(code);
      if (byte >= 0) push_key(char_key(static_cast<char>(byte)));
      return;
    }
    char letter = static_cast<char>(lead & 0x7F);
    if (letter_scan(letter)) push_key(alt_key(letter));
  }

  static int function_key(int in) {
    if (in >= port::in_f1 && in < port::in_f1 + 10) return key_code(0, static_cast<uint8_t>(scan_f1 + (in - port::in_f1)));
    switch (in) {
      case port::in_f1 + 10: return KEY_F11;
      case port::in_f1 + 11: return KEY_F12;
      case port::in_up: return KEY_UP;
      case port::in_down: return KEY_DOWN;
      case port::in_left: return KEY_LEFT;
      case port::in_right: return KEY_RIGHT;
      case port::in_home: return KEY_HOME;
      case port::in_end_key: return KEY_END;
      case port::in_page_up: return KEY_PGUP;
      case port::in_page_down: return KEY_PGDN;
      case port::in_insert: return KEY_INS;
      case port::in_del: return KEY_DEL;
      case port::in_back_tab: return KEY_SHIFT_TAB;
      case port::in_enter: return KEY_ENTER;
      case port::in_backspace: return KEY_BACKSPACE;
      default: return 0;
    }
  }

  void read_mouse() {
    port::Mouse m;
    if (!port::read_mouse(m)) return;
    if (!display_.to_grid(m.x, m.y)) return;
    if (m.press) {
      push_mouse(MouseAction::press, m.x, m.y, m.button);
      // A second press on the same cell soon after the first is a double click.
      uint64_t now = now_ms();
      bool twice = last_press_button_ == m.button && last_press_x_ == m.x && last_press_y_ == m.y &&
                   now - last_press_ms_ <= kDoubleClickMs;
      if (twice) push_mouse(MouseAction::double_click, m.x, m.y, m.button);
      last_press_button_ = twice ? 0 : m.button;  // a third press starts anew
      last_press_x_ = m.x;
      last_press_y_ = m.y;
      last_press_ms_ = now;
    } else if (m.release) {
      push_mouse(MouseAction::release, m.x, m.y, m.button);
    } else if (m.move) {
      push_mouse(MouseAction::move, m.x, m.y, m.button);
    }
  }

  CursesWriter writer_;
  Display display_;
  int rows_ = 0, cols_ = 0;  // the size of the last resize event
  std::deque<Event> pending_;
  int last_press_button_ = 0, last_press_x_ = 0, last_press_y_ = 0;
  uint64_t last_press_ms_ = 0;
  struct sigaction saved_[std::size(kFatalSignals)];
};

}  // namespace

std::unique_ptr<Backend> open_terminal(std::string* refusal) {
  std::string why;
  // One terminal per program.
  if (g_open) why = "the terminal is already in use";
  if (why.empty() && port::open(std::getenv("TERM"), kEscDelayMs, why)) return std::make_unique<TerminalBackend>();
  if (refusal != nullptr) *refusal = why;
  return nullptr;
}

}  // namespace screen
