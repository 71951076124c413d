// Runs the installer in-process as the program would run: drive A: a kit
// directory holding the program and its script, drive C: an empty target,
// the memory screen as the terminal, standard output captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "install/startup.h"
#include "platform/screen/memory_backend.h"
#include "temp_dir.h"

extern char** environ;

// What a file descriptor received while `run` ran.
inline std::string capture_fd(int fd, const std::function<void()>& run) {
  std::fflush(nullptr);
  FILE* sink = std::tmpfile();
  const int saved = dup(fd);
  dup2(fileno(sink), fd);
  run();
  std::fflush(nullptr);
  dup2(saved, fd);
  close(saved);
  std::string out;
  std::rewind(sink);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;) out.append(buffer, n);
  std::fclose(sink);
  return out;
}

struct RunResult {
  int exit_code = -1;
  std::string out;
  bool screen_opened = false;
};

class InstallerRun {
 public:
  InstallerRun() {
    // Only the two drives of the fixture exist.
    std::vector<std::string> names;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "DOS_DRIVE_", 10) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    }
    for (const auto& name : names) unsetenv(name.c_str());
    std::filesystem::create_directories(kit());
    std::filesystem::create_directories(target());
    dir_.write("kit/INSTALL", "");
    setenv("DOS_DRIVE_A", kit().c_str(), 1);
    setenv("DOS_DRIVE_C", target().c_str(), 1);
  }
  ~InstallerRun() {
    unsetenv("DOS_DRIVE_A");
    unsetenv("DOS_DRIVE_C");
  }

  std::string kit() const { return (dir_ / "kit").string(); }
  std::string target() const { return (dir_ / "c").string(); }
  const TempDir& dir() const { return dir_; }

  // Runs `install` with the arguments after the program name; the program
  // is kit/INSTALL unless `program` names another host path.
  RunResult run(std::vector<std::string> args = {}, bool with_screen = true, std::string program = {}) {
    std::vector<std::string> all = {program.empty() ? kit() + "/INSTALL" : program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult result;
    BackendOpener open = [&](std::string&) -> std::unique_ptr<screen::Backend> {
      result.screen_opened = true;
      if (!with_screen) return nullptr;
      auto memory = std::make_unique<screen::MemoryBackend>();
      // Nothing here answers a dialog: a wait for a key fails the test.
      memory->set_empty_queue_handler([] { ADD_FAILURE() << "the installer waited for a key"; });
      return memory;
    };
    result.out = capture_fd(STDOUT_FILENO, [&] {
      result.exit_code = installer_main(static_cast<int>(all.size()), argv.data(), open);
    });
    return result;
  }

 private:
  TempDir dir_;
};
