// Drives a program in a real terminal for end-to-end tests: a detached tmux
// session of a given size on a private server (its own socket in a temporary
// directory, so a user's tmux is never touched), keys sent with send-keys, the
// screen read with capture-pane, the exit status kept in a file.
//
//   TmuxSession s("build/bin/setup", {.cwd = dir.str()});
//   ASSERT_TRUE(s.wait_for("Setup Program")) << s.capture();
//   s.send_keys({"Down", "Enter"});
//   EXPECT_EQ(s.wait_exit(), 0);
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

class TmuxSession {
 public:
  struct Options {
    int width = 80;
    int height = 25;
    std::string cwd;                                         // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;    // added to the inherited one
  };

  // Runs `command` through sh -c. TERM is xterm-256color inside, whatever
  // the environment says; a command that wants another sets it itself.
  explicit TmuxSession(const std::string& command) : TmuxSession(command, Options()) {}
  TmuxSession(const std::string& command, const Options& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kit-tmux-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    // A config of our own: the pane is the whole window, and it stays
    // readable after the program has ended.
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n"
                                         "set -g remain-on-exit on\n"
                                         "set -g default-terminal xterm-256color\n"
                                         "set -g history-limit 0\n";
    std::string status = (dir_ / "status").string();
    // The shell stays after the command: when a pane dies, tmux writes its
    // notice below the last row and scrolls the top row away.
    std::string wrapped = command + "\necho $? > '" + status + ".tmp'; mv '" + status + ".tmp' '" + status +
                          "'\nexec sleep 3600";
    std::vector<std::string> args = {"new-session", "-d", "-s", "main",
                                     "-x", std::to_string(options.width),
                                     "-y", std::to_string(options.height)};
    if (!options.cwd.empty()) args.insert(args.end(), {"-c", options.cwd});
    for (const auto& [name, value] : options.env) args.insert(args.end(), {"-e", name + "=" + value});
    args.insert(args.end(), {"sh", "-c", wrapped});
    started_ = tmux(args).has_value();
  }

  ~TmuxSession() {
    if (started_) tmux({"kill-server"});
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Key names as tmux knows them: "Up", "Enter", "Escape", "M-o", "F10", "C-c".
  bool send_keys(std::initializer_list<std::string> keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), keys);
    return tmux(args).has_value();
  }
  // Text typed as it is, without key names.
  bool send_text(const std::string& text) { return tmux({"send-keys", "-t", "main", "-l", text}).has_value(); }
  // Raw bytes, such as 0xE1 for a terminal's eighth-bit Alt-a.
  bool send_bytes(std::initializer_list<unsigned char> bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
    for (unsigned char b : bytes) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      args.push_back(hex);
    }
    return tmux(args).has_value();
  }

  // The pane as text, one line per row (UTF-8).
  std::string capture() { return tmux({"capture-pane", "-p", "-t", "main"}).value_or(""); }
  // The same with the colour and attribute escapes and every row's trailing
  // blanks (read it with tmux_pane.h).
  std::string capture_escapes() { return tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}).value_or(""); }

  // Polls the pane until it shows the text.
  bool wait_for(const std::string& text, int timeout_ms = 5000) {
    return wait_until([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                      timeout_ms);
  }
  // The same for several texts at once: a screen reaches the pane in pieces,
  // so one text there does not mean the rest of its screen is.
  bool wait_for_all(const std::vector<std::string>& texts, int timeout_ms = 5000) {
    return wait_until(
        [&](const std::string& screen) {
          for (const std::string& text : texts)
            if (screen.find(text) == std::string::npos) return false;
          return true;
        },
        timeout_ms);
  }
  bool wait_until(const std::function<bool(const std::string&)>& done, int timeout_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (done(capture())) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

  // A tmux format of the pane, such as "#{alternate_on}" or "#{pane_pid}".
  std::string format(const std::string& fmt) {
    std::string out = tmux({"display-message", "-p", "-t", "main", fmt}).value_or("");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  // Polls until a format reads the value (tmux reads the program's output a
  // little after the program wrote it).
  bool wait_format(const std::string& fmt, const std::string& value, int timeout_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (format(fmt) == value) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

  bool resize(int width, int height) {
    return tmux({"resize-window", "-t", "main", "-x", std::to_string(width), "-y", std::to_string(height)})
        .has_value();
  }

  // The command's exit status once it has ended (128 + n after signal n),
  // or nothing when it is still running after the timeout.
  std::optional<int> wait_exit(int timeout_ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      std::ifstream in(dir_ / "status");
      int status = 0;
      if (in >> status) return status;
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  }

  // Runs tmux on this session's server; its standard output, or nothing when
  // it failed.
  std::optional<std::string> tmux(const std::vector<std::string>& args) {
    // The server's socket lives in the session's own directory, so it goes
    // with it.
    std::vector<std::string> all = {"tmux", "-u", "-S", (dir_ / "socket").string(), "-f",
                                    (dir_ / "tmux.conf").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Inside another tmux, TMUX would point the client at that server.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMUX=", 5) != 0) envp.push_back(*e);
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;  // the server it may start must not keep it
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc == 0) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (rc != 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
  }

  // Whether tmux can be run here at all (tests skip without it).
  static bool available() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (!dir.empty() && access((dir + "/tmux").c_str(), X_OK) == 0) return true;
      start = end + 1;
    }
    return false;
  }

 private:
  std::filesystem::path dir_;
  bool started_ = false;
};
