// Installs the demo kit in a real terminal with real keys, runs its setup
// program from the installer, and checks the installed tree byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The installed copy of a kit file, found without regard to case.
fs::path find_case_blind(const fs::path& dir, const std::string& name) {
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return e.path();
  }
  return dir / name;
}

void expect_same_tree(const fs::path& from, const fs::path& to) {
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

}  // namespace

TEST(DemoInstall, InstallsTheKitAndRunsSetup) {
  const fs::path build = env("TEST_BUILD_DIR");
  const fs::path source = env("TEST_SOURCE_DIR");
  const fs::path kit = build / "demo-kit";
  ASSERT_TRUE(fs::exists(kit / "INSTALL.S")) << "the demo kit is not built";
  TempDir drive_c;

  TmuxSession s("./INSTALL", {.cwd = kit.string(),
                              .env = {{"DOS_DRIVE_A", kit.string()},
                                      {"DOS_DRIVE_C", drive_c.str()},
                                      {"LSAN_OPTIONS", env("LSAN_OPTIONS")}}});
  ASSERT_TRUE(s.started());

  ASSERT_TRUE(s.wait_for("Miralune - demo release 1.0", 15000)) << s.capture();
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Enter the installation disk drive and directory.")) << s.capture();
  ASSERT_TRUE(s.wait_for("C:\\MIRALUNE")) << s.capture();
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for_all({"Miralune Demo Disk 1", "Into drive A"})) << s.capture();
  s.send_keys({"M-o"});  // OK through its hot key
  ASSERT_TRUE(s.wait_for("Miralune Demo Disk 2", 15000)) << s.capture();
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for_all({"Choose the level of detail", "Normal detail"}, 15000)) << s.capture();
  s.send_keys({"Down", "Enter"});  // from Normal (the default) to High

  ASSERT_TRUE(s.wait_for("Would you like to choose its sound and music now?")) << s.capture();
  s.send_keys({"Enter"});  // Yes: the installer runs SETUP

  ASSERT_TRUE(s.wait_for("Miralune Setup Program", 15000)) << s.capture();
  ASSERT_TRUE(s.wait_for("Select the sound card or device to use for sound effects.")) << s.capture();
  s.send_keys({"Down", "Down", "Down", "Enter"});  // PC Speaker -> Sound Blaster
  ASSERT_TRUE(s.wait_for("Select the sound card or device to use for music.")) << s.capture();
  s.send_keys({"Enter"});                          // music stays on PC Speaker
  ASSERT_TRUE(s.wait_for("Save - Use the selected setup")) << s.capture();
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for("Change to the game directory and type MIRALUNE to play.", 15000)) << s.capture();
  EXPECT_EQ(s.wait_exit(), 0);

  const fs::path game = find_case_blind(drive_c.path(), "MIRALUNE");
  ASSERT_TRUE(fs::is_directory(game)) << "no game directory in " << drive_c.str();
  expect_same_tree(source / "examples/kit/files/disk1", game);
  expect_same_tree(source / "examples/kit/files/disk2", game);
  expect_same_tree(source / "examples/kit/files/gamedata", game);
  expect_same_tree(source / "examples/kit/files/music", game);

  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "README.DOC")),
            TempDir::read_file(source / "examples/kit/files/disk1/README.TXT"));
  EXPECT_FALSE(fs::exists(find_case_blind(game, "README.TXT")));
  EXPECT_NE(TempDir::read_file(find_case_blind(game, "GAME.DAT")).find("SERIAL=DEMO-0001993\n"), std::string::npos);
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIRALUNE.INI")), "[Miralune]\r\nDetail=High\r\n");
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIRALUNE.CFG")), "410");
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "SOUNDRV.COM")),
            TempDir::read_file(source / "examples/kit/files/disk2/SBLASTER.COM"));
  EXPECT_EQ(TempDir::read_file(find_case_blind(game, "MIDPAK.ADV")),
            TempDir::read_file(source / "examples/kit/files/disk2/PCSPKR.ADV"));
  EXPECT_TRUE(fs::exists(find_case_blind(game, "SETUP.EXE")));
}
