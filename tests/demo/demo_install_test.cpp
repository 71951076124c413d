// Installs the demo kit in a real terminal with real keys, runs its setup
// program from the installer, and checks the installed tree byte for byte;
// then records such an install and replays the keys it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demo_kit.h"
#include "temp_dir.h"
#include "tmux_session.h"
#include "transcript.h"

namespace fs = std::filesystem;

namespace {

using demo::env;

// The demo kit's answers, as a user types them when each screen is there.
void answer_the_demo(TmuxSession& s) {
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
  answer_the_demo(s);
  if (HasFatalFailure()) return;
  demo::expect_demo_installed(drive_c.path(), source);
}

// An install recorded in the terminal replays without one to the same tree;
// its keys being the demo's, it gives the stored transcript too. The key
// file says which program took which keys.
TEST(DemoInstall, ARecordedInstallReplaysToTheSameTreeAndTranscript) {
  const fs::path kit = demo::kit_dir();
  ASSERT_TRUE(fs::exists(kit / "INSTALL.S")) << "the demo kit is not built";
  TempDir work;
  const fs::path recorded = work / "recorded", replayed = work / "replayed";
  fs::create_directories(recorded);
  fs::create_directories(replayed);
  const std::string keys = (work / "install.keys").string();

  TmuxSession s("./INSTALL --record '" + keys + "'", {.cwd = kit.string(),
                                                      .env = {{"DOS_DRIVE_A", kit.string()},
                                                              {"DOS_DRIVE_C", recorded.string()},
                                                              {"LSAN_OPTIONS", env("LSAN_OPTIONS")}}});
  answer_the_demo(s);
  if (HasFatalFailure()) return;
  demo::expect_demo_installed(recorded, demo::source_dir());
  EXPECT_EQ(TempDir::read_file(keys),
            "# Keys recorded by install --record; replay them with install --keys.\n"
            "# install\nEnter\nEnter\nAlt-O\nEnter\nDown\nEnter\nEnter\n"
            "# setup\nDown\nDown\nDown\nEnter\nEnter\nEnter\n");

  const std::string transcript = (work / "replayed.transcript").string();
  const ProgramRun r = demo::run_installer({"--keys", keys, "--transcript", transcript}, replayed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(demo::tree_listing(replayed), demo::tree_listing(recorded));
  EXPECT_EQ(transcript_difference(TempDir::read_file(demo::stored_transcript()), TempDir::read_file(transcript)), "");
}
