// The paths the tests read from the environment, set before any test runs.
// Children that the tests start (through tmux too) inherit them. A value
// already in the environment wins, so a run can point elsewhere.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("TEST_BIN_DIR", TEST_DEFAULT_BIN_DIR, 0);
    setenv("TEST_BUILD_DIR", TEST_DEFAULT_BUILD_DIR, 0);
    setenv("TEST_SOURCE_DIR", TEST_DEFAULT_SOURCE_DIR, 0);
    // ncurses keeps its tables for the whole run; programs started by the
    // tests use the suppressions, so that only our own leaks are reported.
    setenv("LSAN_OPTIONS", "suppressions=" TEST_DEFAULT_SOURCE_DIR "/tests/support/lsan.supp", 0);
  }
} environment;

}  // namespace
