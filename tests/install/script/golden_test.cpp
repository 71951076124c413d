// Golden scripts: each file in golden/ is an installation script that
// carries its expected standard output in "/* expect: ... */" comments, one
// line of output per line of the comment. The runner cuts those comments out,
// runs the rest as INSTALL.S on drive A: of the fixture, and compares.
//
// Fixture: A:\DISK1\README.TXT, A:\DISK1\LOCKED.TXT (read-only),
// C:\OLD.TXT, C:\RO.TXT (read-only).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"

namespace {

constexpr const char* kOpen = "/* expect:";

struct Golden {
  std::string script;
  std::string expected;
};

Golden split_golden(const std::string& text) {
  Golden g;
  size_t at = 0;
  for (size_t open; (open = text.find(kOpen, at)) != std::string::npos;) {
    size_t close = text.find("*/", open);
    if (close == std::string::npos) close = text.size();
    g.script += text.substr(at, open - at);
    std::string block = text.substr(open + std::strlen(kOpen), close - open - std::strlen(kOpen));
    if (block.starts_with("\r\n")) block.erase(0, 2);
    else if (block.starts_with("\n")) block.erase(0, 1);
    // Every line ends with a line feed; what follows the last one is the
    // indentation of the closing "*/".
    for (size_t start = 0, end; (end = block.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = block.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      g.expected += line + "\n";
    }
    at = std::min(close + 2, text.size());
  }
  g.script += text.substr(at);
  return g;
}

std::vector<std::string> golden_files() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_GOLDEN_DIR)) {
    if (entry.path().extension() == ".s") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class EngineGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(EngineGolden, PrintsWhatItExpects) {
  const auto path = std::filesystem::path(ENGINE_GOLDEN_DIR) / (GetParam() + ".s");
  const Golden g = split_golden(TempDir::read_file(path));
  ASSERT_FALSE(g.expected.empty()) << path << " has no expect comment";

  InstallerRun run;
  run.dir().write("kit/INSTALL.S", g.script);
  run.dir().write("kit/DISK1/README.TXT", "read me\r\n");
  run.dir().write("kit/DISK1/LOCKED.TXT", "locked\r\n");
  run.dir().write("c/OLD.TXT", "old\r\n");
  run.dir().write("c/RO.TXT", "read-only\r\n");
  for (const char* name : {"kit/DISK1/LOCKED.TXT", "c/RO.TXT"}) {
    std::filesystem::permissions(run.dir() / name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

  const RunResult r = run.run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, g.expected) << path;
}

INSTANTIATE_TEST_SUITE_P(Scripts, EngineGolden, ::testing::ValuesIn(golden_files()),
                         [](const auto& info) { return info.param; });

}  // namespace
