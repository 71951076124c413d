/*
 * Checks where console_write sends its text: to the sink when standard output is a terminal and a
 * sink is set, otherwise straight to standard output. Each test swaps in a file or a
 * pseudo-terminal around the writes.
 */
#include "platform/dos/console.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

// Puts `fd` in place of standard output for the life of the object.
class StdoutSwap {
 public:
  // The duplicate keeps the real standard output open, so the destructor can put it back.
  explicit StdoutSwap(int fd) : saved_(dup(STDOUT_FILENO)) { dup2(fd, STDOUT_FILENO); }
  ~StdoutSwap() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(DosConsole, RedirectedOutputBypassesTheSink) {
  TempDir t;
  std::string sunk;
  dos::set_console_sink([&](std::string_view s) { sunk += s; });
  int fd = open((t / "out").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  {
    StdoutSwap swap(fd);
    dos::console_write("to the file\r\n");
  }
  close(fd);
  dos::set_console_sink({});
  EXPECT_EQ(t.read("out"), "to the file\r\n");
  EXPECT_EQ(sunk, "");
}

TEST(DosConsole, TerminalOutputGoesToTheSinkWhileSet) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string sunk;
  {
    StdoutSwap swap(slave);
    dos::set_console_sink([&](std::string_view s) { sunk += s; });
    dos::console_write("on the screen");
    // An empty function removes the sink, so the next write reaches the terminal itself.
    dos::set_console_sink({});
    dos::console_write("raw");
  }
  close(slave);
  char buf[16] = {};
  ssize_t n = read(master, buf, sizeof buf);
  close(master);
  EXPECT_EQ(sunk, "on the screen");
  // A failed read gives -1, which must not turn into a huge length.
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "raw");
}

}  // namespace
