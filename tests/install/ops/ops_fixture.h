// In-process fixture for the install operations: drive C: mapped to a fresh
// temporary directory and current, a clean installer state and a context to
// hand the statement handlers their arguments.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "archive_maker.h"
#include "install/ops/statements.h"
#include "install/script/codes.h"
#include "install/script/context.h"
#include "install/state.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "temp_dir.h"

class OpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_installer_state();
    installer.dialog_result = RESULT_NONE;
    dos::configure_drives({{'C', c.str()}}, 'C');
    fds_at_start_ = open_fds();
  }

  void TearDown() override {
    reset_installer_state();
    dos::set_pool_size(kDefaultPool);
    EXPECT_EQ(dos::pool_in_use(), 0u) << "a memory block was not released";
  }

  // Runs a handler with these arguments; every handler of this area goes on.
  void run(StatementHandler handler, std::initializer_list<const char*> args, uint16_t code = 0) {
    int i = 0;
    for (const char* arg : args) copy_field(context_.args[i++], kLineSize, arg);
    EXPECT_EQ(handler(&context_, code), 1);
  }

  // Open descriptors of this process; the operations close what they open.
  static int open_fds() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n - 1;  // the listing's own descriptor
  }
  void expect_no_open_files() { EXPECT_EQ(open_fds(), fds_at_start_) << "a file was left open"; }

  static constexpr uint32_t kDefaultPool = 0x10000000;
  TempDir c;
  ScriptContext context_{};

 private:
  int fds_at_start_ = 0;
};

// A distribution disk on A: (the source root) and the destination disk C:,
// with C:\GAMES made the destination and A:\DISK1 the source directory.
class OpsDisks : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    std::filesystem::create_directory(a / "DISK1");
    dos::configure_drives({{'A', a.str()}, {'C', c.str()}}, 'C');
    copy_field(installer.source_root, kPathSize, "A:");
    copy_field(installer.install_dir, kPathSize, "C:\\GAMES\\");
    run(handle_md, {}, CODE_MD_INSTALL);
    run(handle_cd, {"\\DISK1"}, CODE_CD_SOURCE);
    ASSERT_EQ(installer.error_flag, 0);
  }
  // A file on the distribution disk, below DISK1.
  void source_file(const std::string& name, const std::string& bytes) { a.write("DISK1/" + name, bytes); }
  std::filesystem::path dest(const std::string& name) const { return c / ("GAMES/" + name); }

  TempDir a;
};

// Runs `body` in a child process whose files cannot grow past `limit` bytes,
// with SIGXFSZ ignored: writes past the limit come back short and then fail,
// as on a full disk. The child's exit code is what `body` returns.
inline int on_full_disk(rlim_t limit, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Collects what the process writes to its standard output meanwhile.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    file_ = std::tmpfile();
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~StdoutCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int ch; (ch = std::fgetc(file_)) != EOF;) out += static_cast<char>(ch);
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  FILE* file_ = nullptr;
};
