// The demo kit replayed without a terminal, as a kit's CI replays it: the
// shipped keys install the kit byte for byte and give the stored transcript,
// the setup the installer runs taking its part of the keys; keys that run
// out, a key file that cannot be read and a transcript that cannot be
// written each end with their message and status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_kit.h"
#include "temp_dir.h"
#include "transcript.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kClosingText = "Miralune is installed.\nChange to the game directory and type MIRALUNE to play.\n\n";

// The first `count` keys of the demo, as a key file.
std::string first_keys(int count) {
  std::ifstream in(demo::stored_keys());
  std::string out;
  for (std::string line; count > 0 && std::getline(in, line);) {
    out += line + "\n";
    if (!line.empty() && line[0] != '#') --count;
  }
  return out;
}

class DemoReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(demo::kit_dir() / "INSTALL.S")) << "the demo kit is not built";
    fs::create_directories(drive_c);
  }
  bool nothing_installed() const { return fs::is_empty(drive_c); }

  TempDir work;
  const fs::path drive_c = work / "c";
  const std::string transcript = (work / "demo.transcript").string();
};

TEST_F(DemoReplay, TheDemoKeysInstallTheKitAndGiveTheStoredTranscript) {
  const std::string log = (work / "install.log").string();
  const ProgramRun r =
      demo::run_installer({"--keys", demo::stored_keys().string(), "--transcript", transcript, "--log", log}, drive_c);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kClosingText);
  demo::expect_demo_installed(drive_c, demo::source_dir());

  // A change of layout shows here as the first screen that differs.
  const std::string actual = TempDir::read_file(transcript);
  const std::string difference = transcript_difference(TempDir::read_file(demo::stored_transcript()), actual);
  if (!difference.empty()) {
    const fs::path fresh = fs::path(demo::env("TEST_BUILD_DIR")) / "tests/demo.transcript.new";
    std::ofstream(fresh, std::ios::binary) << actual;
    ADD_FAILURE() << difference << "The new transcript is " << fresh << " (diff -u -F '^--- wait' shows all of the "
                  << "change); when the change is meant, copy it to " << demo::stored_transcript();
  }
  // Setup's screens follow the installer's in the one transcript.
  const std::vector<TranscriptScreen> screens = read_transcript(actual);
  ASSERT_EQ(screens.size(), 13u);
  EXPECT_EQ(screens[6].heading, "--- wait 7: install, key Enter");
  EXPECT_EQ(screens[7].heading, "--- wait 8: setup, key Down");

  const std::string text = TempDir::read_file(log);
  EXPECT_EQ(text.rfind("install.s:8: MAIN \"Miralune Demo Installation\"\n", 0), 0u) << text;
  EXPECT_NE(text.find("  wrote C:\\MIRALUNE\\LEVELS\\LEVEL2.MAP, 2619 bytes\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  renamed C:\\MIRALUNE\\README.TXT to C:\\MIRALUNE\\README.DOC\n"), std::string::npos);
  const std::string ending = "  ran SETUP, exit status 0\ninstall.s:97: END\nthe script reached END\n";
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
}

TEST_F(DemoReplay, KeysThatRunOutEndWithThreeAndNameTheWait) {
  struct Row {
    int keys;
    const char* message;  // standard error, after the transcript's name
    const char* last_heading;
    const char* on_screen;
  };
  const Row rows[] = {
      {3, "install: the keys ran out at wait 4; its screen ends the transcript ", "--- wait 4: install, no key left",
       "Miralune Demo Disk 2"},
      // In the setup that the installer runs: the installer ends with it.
      {7, "setup: the keys ran out at wait 8; its screen ends the transcript ", "--- wait 8: setup, no key left",
       "Select the sound card or device to use for sound effects."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    fs::remove_all(drive_c);
    fs::create_directories(drive_c);
    const std::string keys = work.write("short.keys", first_keys(row.keys)).string();
    const std::string log = (work / "install.log").string();
    const ProgramRun r = demo::run_installer({"--keys", keys, "--transcript", transcript, "--log", log}, drive_c);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, row.message + transcript + "\n");
    EXPECT_EQ(r.out, "") << "the run stopped at the wait";
    const std::string text = TempDir::read_file(log);
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "the keys ran out\n") << text;
    const std::vector<TranscriptScreen> screens = read_transcript(TempDir::read_file(transcript));
    ASSERT_EQ(screens.size(), static_cast<size_t>(row.keys + 1));
    EXPECT_EQ(screens.back().heading, row.last_heading);
    EXPECT_TRUE(std::any_of(screens.back().rows.begin(), screens.back().rows.end(),
                            [&](const std::string& line) { return line.find(row.on_screen) != std::string::npos; }));
  }
  // Without a transcript the screen goes to standard error.
  const std::string keys = work.write("one.keys", first_keys(1)).string();
  const ProgramRun r = demo::run_installer({"--keys", keys}, drive_c);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("install: the keys ran out at wait 2; its screen:\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Enter the installation disk drive and directory."), std::string::npos) << r.err;
}

TEST_F(DemoReplay, KeysLeftOverAreNamedButTheRunStands) {
  const std::string keys = work.write("more.keys", first_keys(13) + "Enter\nEsc\n").string();
  const ProgramRun r = demo::run_installer({"--keys", keys}, drive_c);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "install: 2 keys of " + keys + " were not taken\n");
  EXPECT_EQ(r.out, kClosingText);
}

TEST_F(DemoReplay, ABadKeyLineStopsTheRunBeforeAnythingRuns) {
  const std::string keys = work.write("bad.keys", "# the first two\nEnter\nEnter\n  AltO   # a typo\n").string();
  const std::string log = (work / "install.log").string();
  const ProgramRun r = demo::run_installer({"--keys", keys, "--transcript", transcript, "--log", log}, drive_c);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "install: " + keys + ":4:3: error: unknown key 'AltO'\n      AltO   # a typo\n      ^\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(nothing_installed());
  EXPECT_FALSE(fs::exists(transcript));
  EXPECT_FALSE(fs::exists(log));

  const ProgramRun missing = demo::run_installer({"--keys", (work / "none.keys").string()}, drive_c);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "install: cannot read the key file '" + (work / "none.keys").string() +
                             "': No such file or directory\n");
}

TEST_F(DemoReplay, ATranscriptThatCannotBeWrittenStopsTheRun) {
  const std::string nowhere = (work / "no/such/dir/demo.transcript").string();
  const ProgramRun r = demo::run_installer({"--keys", demo::stored_keys().string(), "--transcript", nowhere}, drive_c);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "install: cannot write the transcript '" + nowhere + "': No such file or directory\n");
  EXPECT_TRUE(nothing_installed());

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A disk that fills: the run stops at the first screen it cannot keep.
  const ProgramRun full =
      demo::run_installer({"--keys", demo::stored_keys().string(), "--transcript", "/dev/full"}, drive_c);
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "install: cannot write the transcript '/dev/full': No space left on device\n");
  EXPECT_TRUE(nothing_installed()) << "the first wait comes before the first file";
}

}  // namespace
