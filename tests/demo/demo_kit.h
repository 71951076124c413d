// The demo kit in the tests: where it is, its headless replay, and what its
// install leaves in the game directory, checked file by file against the
// kit's sources (by the terminal tests and by the replays).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace demo {

namespace fs = std::filesystem;

inline std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline fs::path source_dir() { return env("TEST_SOURCE_DIR"); }
inline fs::path kit_dir() { return fs::path(env("TEST_BUILD_DIR")) / "demo-kit"; }
inline fs::path stored_keys() { return source_dir() / "examples/kit/demo.keys"; }
inline fs::path stored_transcript() { return source_dir() / "examples/kit/demo.transcript"; }

// The kit's installer started in the kit directory, drive A: the kit and
// drive C: `drive_c`, as a kit's CI runs it.
inline ProgramRun run_installer(const std::vector<std::string>& args, const fs::path& drive_c) {
  return run_program((kit_dir() / "INSTALL").string(), args,
                     {.cwd = kit_dir().string(),
                      .env = {{"DOS_DRIVE_A", kit_dir().string()}, {"DOS_DRIVE_C", drive_c.string()}}});
}

// The installed copy of a kit file, found without regard to case.
inline fs::path find_case_blind(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return e.path();
  }
  return dir / name;
}

inline void expect_same_tree(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), from);
    if (rel == "README.TXT") continue;  // renamed to README.DOC by the script
    fs::path here = to;
    for (const auto& part : rel) here = find_case_blind(here, part.string());
    ASSERT_TRUE(fs::exists(here)) << rel << " was not installed";
    if (rel == "GAME.DAT") continue;  // stamped by the script
    EXPECT_EQ(TempDir::read_file(here), TempDir::read_file(e.path())) << rel << " differs";
  }
}

// The demo installed on drive C (host directory `drive_c`) with the high
// detail level, and setup saved with Sound Blaster effects and PC Speaker
// music: `source` is the source tree.
inline void expect_demo_installed(const fs::path& drive_c, const fs::path& source) {
  const fs::path game = find_case_blind(drive_c, "MIRALUNE");
  ASSERT_TRUE(fs::is_directory(game)) << "no game directory in " << drive_c;
  const fs::path files = source / "examples/kit/files";
  expect_same_tree(files / "disk1", game);
  expect_same_tree(files / "disk2", game);
  expect_same_tree(files / "gamedata", game);
  expect_same_tree(files / "music", game);

  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "README.DOC")), TempDir::read_file(files / "disk1/README.TXT"));
  EXPECT_FALSE(fs::exists(find_case_blind(game, "README.TXT")));
  EXPECT_NE(TempDir::read_file(find_case_blind(game, "GAME.DAT")).find("SERIAL=DEMO-0001993\n"), std::string::npos);
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIRALUNE.INI")), "[Miralune]\r\nDetail=High\r\n");
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIRALUNE.CFG")), "410");
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "SOUNDRV.COM")), TempDir::read_file(files / "disk2/SBLASTER.COM"));
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIDPAK.ADV")), TempDir::read_file(files / "disk2/PCSPKR.ADV"));
  EXPECT_TRUE(fs::exists(find_case_blind(game, "SETUP.EXE")));
}

// Every directory and file below `dir`, with the size and a hash of each
// file: two installs that made the same tree list the same.
inline std::string tree_listing(const fs::path& dir) {
  std::vector<std::string> lines;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      lines.push_back(name + "/");
      continue;
    }
    const std::string bytes = TempDir::read_file(e.path());
    lines.push_back(name + " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes)));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace demo
