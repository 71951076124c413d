// The Debian package as a user gets it: made with cpack from a build tree
// (TEST_PACKAGE_BUILD_DIR, which scripts/test points at build/, else this
// one), unpacked into a temporary root, and every program run from there:
// the installed demo kit replayed with its keys, and the installer under
// tmux on a small kit made with the packaged kit tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell.h"
#include "temp_dir.h"
#include "tmux_session.h"
#include "transcript.h"

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool on_path(const std::string& program) { return run_shell("command -v " + program + " > /dev/null") == 0; }

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("dpkg-deb") || !on_path("flock")) GTEST_SKIP() << "dpkg-deb or flock is not installed";
    tree = env("TEST_PACKAGE_BUILD_DIR").empty() ? env("TEST_BUILD_DIR") : env("TEST_PACKAGE_BUILD_DIR");
    // cpack writes the tree's install manifest: one test at a time.
    ASSERT_EQ(run_shell("flock " + shell_quote(tree + "/package-test.lock") + " " + shell_quote(CPACK_PROGRAM) +
                        " --config " + shell_quote(tree + "/CPackConfig.cmake") + " -B " +
                        shell_quote((dir / "out").string()) + " > " + shell_quote((dir / "cpack.log").string()) +
                        " 2>&1"),
              0)
        << dir.read("cpack.log");
    for (const auto& e : fs::directory_iterator(dir / "out"))
      if (e.path().extension() == ".deb") debs.push_back(e.path());
    ASSERT_EQ(debs.size(), 1u) << "one package from " << tree;
    ASSERT_EQ(run_shell("dpkg-deb -x " + shell_quote(debs[0].string()) + " " + shell_quote(root().string())), 0);
  }

  fs::path root() const { return dir / "root"; }
  // What a command writes (standard output and error), and its status.
  std::string output(const std::string& command, int* status = nullptr) {
    const int s = run_shell(command + " > " + shell_quote((dir / "output").string()) + " 2>&1");
    if (status) *status = s;
    return dir.read("output");
  }

  TempDir dir;
  std::string tree;
  std::vector<fs::path> debs;
};

TEST_F(Package, LaysOutTheProgramsAndTheirFiles) {
  const std::string fields = output("dpkg-deb -f " + shell_quote(debs[0].string()) + " Package Version Depends");
  EXPECT_NE(fields.find("Package: installkit\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Version: " PACKAGE_VERSION "\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("libncursesw6"), std::string::npos) << fields;

  // kit alone on the PATH: install and setup are names of system commands.
  std::vector<std::string> bin;
  for (const auto& e : fs::directory_iterator(root() / "usr/bin")) bin.push_back(e.path().filename().string());
  EXPECT_EQ(bin, std::vector<std::string>{"kit"});
  for (const char* path : {"usr/libexec/installkit/install", "usr/libexec/installkit/setup", "usr/bin/kit"}) {
    const fs::perms p = fs::status(root() / path).permissions();
    EXPECT_NE(p & fs::perms::others_exec, fs::perms::none) << path;
  }
  for (const char* path :
       {"usr/share/man/man1/kit.1.gz", "usr/share/man/man1/installkit-install.1.gz",
        "usr/share/man/man1/installkit-setup.1.gz", "usr/share/bash-completion/completions/kit",
        "usr/share/doc/installkit/README.md", "usr/share/doc/installkit/script-language.md",
        "usr/share/doc/installkit/examples/install.s", "usr/share/installkit/demo-kit/INSTALL.S",
        "usr/share/installkit/demo-kit/DISK1/GAMEDATA.ARC", "usr/share/installkit/demo-kit/DISK2/SETUP.EXE",
        "usr/share/installkit/demo.keys", "usr/share/installkit/demo.transcript"})
    EXPECT_TRUE(fs::is_regular_file(root() / path)) << path;
  // The demo kit's INSTALL is a relative link, so the tree works wherever it is.
  const fs::path link = root() / "usr/share/installkit/demo-kit/INSTALL";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
  EXPECT_TRUE(fs::equivalent(link, root() / "usr/libexec/installkit/install"));
}

TEST_F(Package, EveryProgramRunsFromThere) {
  const struct {
    const char* program;
    const char* version;
  } rows[] = {
      {"usr/bin/kit", "kit " PACKAGE_VERSION "\n"},
      {"usr/libexec/installkit/install", "install " PACKAGE_VERSION "\n"},
      {"usr/libexec/installkit/setup", "setup " PACKAGE_VERSION "\n"},
      {"usr/share/installkit/demo-kit/INSTALL", "install " PACKAGE_VERSION "\n"},
  };
  for (const auto& row : rows) {
    int status = -1;
    EXPECT_EQ(output(shell_quote((root() / row.program).string()) + " --version", &status), row.version) << row.program;
    EXPECT_EQ(status, 0) << row.program;
  }
}

// The manual pages format without a warning; the completion offers the
// commands and then files.
TEST_F(Package, ManualPagesAndCompletion) {
  if (on_path("groff")) {
    for (const char* page : {"kit.1.gz", "installkit-install.1.gz", "installkit-setup.1.gz"}) {
      const std::string path = (root() / "usr/share/man/man1" / page).string();
      EXPECT_EQ(output("gzip -dc " + shell_quote(path) + " | groff -man -Tutf8 -ww -z"), "") << page;
    }
  }
  const std::string completion = (root() / "usr/share/bash-completion/completions/kit").string();
  auto complete = [&](const std::string& words, int index) {
    return output("cd " + shell_quote(dir.str()) + " && bash -c " +
                  shell_quote(". " + shell_quote(completion) + "; COMP_WORDS=(" + words + "); COMP_CWORD=" +
                              std::to_string(index) + "; _kit; printf '%s\\n' \"${COMPREPLY[@]}\""));
  };
  EXPECT_EQ(complete("kit pa", 1), "pack\n");
  EXPECT_EQ(complete("kit ''", 1), "compress\nexpand\npack\nlist\nunpack\ncheck\n--help\n--version\n");
  EXPECT_EQ(complete("kit check --w", 2), "--werror\n");
  EXPECT_EQ(complete("kit check --kit o", 3), "out\n");
  dir.write("GAME.ARC", "");
  EXPECT_EQ(complete("kit list GA", 2), "GAME.ARC\n");
  EXPECT_EQ(complete("kit unpack GAME.ARC o", 3), "out\n");  // directories only: the cpack output
}

// The demo kit as installed, run as a user would in an empty directory and
// replayed with the installed keys: the whole install, its SETUP included,
// gives the installed transcript.
TEST_F(Package, TheDemoKitReplaysItsKeys) {
  const fs::path data = root() / "usr/share/installkit";
  fs::create_directories(dir / "play");
  int status = -1;
  const std::string out = output("cd " + shell_quote((dir / "play").string()) + " && " +
                                     shell_quote((data / "demo-kit/INSTALL").string()) + " --keys " +
                                     shell_quote((data / "demo.keys").string()) + " --transcript ../replay.txt",
                                 &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(transcript_difference(dir.read("root/usr/share/installkit/demo.transcript"), dir.read("replay.txt")), "");
  EXPECT_EQ(dir.read("play/MIRALUNE/MIRALUNE.CFG"), "410");
  EXPECT_TRUE(fs::exists(dir / "play/MIRALUNE/SOUNDRV.COM"));
}

// A small kit made with the packaged kit tool and installed with the
// packaged installer in a real terminal.
TEST_F(Package, InstallsASmallKitEndToEnd) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string kit = shell_quote((root() / "usr/bin/kit").string());
  dir.write("data/GFX/PAL.DAT", std::string(3000, 'p') + "palette");
  dir.write("kit/DISK1/README.TXT", "Read me first.\r\n");
  dir.write("install.s",
            "MAIN \"Package Test\"\r\n"
            "PROMPT DESTINATION \"C:\\GAME\"\r\n"
            "IF CANCEL { END \"Cancelled\" }\r\n"
            "MD INSTALL\r\n"
            "CD SOURCE \"\\DISK1\"\r\n"
            "COPY \"README.TXT\"\r\n"
            "DECODE \"DISK1\\DATA.ARC\"\r\n"
            "IF ERROR { END \"Failed\" }\r\n"
            "END \"Installed.\\nHave fun\"\r\n");
  const std::string here = "cd " + shell_quote(dir.str()) + " && ";
  ASSERT_EQ(run_shell(here + kit + " compress install.s kit/INSTALL.S"), 0);
  ASSERT_EQ(run_shell(here + kit + " pack kit/DISK1/DATA.ARC data"), 0);
  fs::create_symlink(root() / "usr/libexec/installkit/install", dir / "kit/INSTALL");
  fs::create_directories(dir / "c");

  TmuxSession s("./INSTALL > ../closing.txt", {.cwd = (dir / "kit").string(),
                                               .env = {{"DOS_DRIVE_A", (dir / "kit").string()},
                                                       {"DOS_DRIVE_C", (dir / "c").string()},
                                                       {"LSAN_OPTIONS", env("LSAN_OPTIONS")}}});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for_all({"Package Test", "Enter the installation disk drive and directory."}, 15000))
      << s.capture();
  s.send_keys({"Enter"});
  EXPECT_EQ(s.wait_exit(15000), 0) << s.capture();
  EXPECT_EQ(dir.read("closing.txt"), "Installed.\nHave fun\n");
  EXPECT_EQ(dir.read("c/GAME/README.TXT"), "Read me first.\r\n");
  EXPECT_EQ(dir.read("c/GAME/GFX/PAL.DAT"), std::string(3000, 'p') + "palette");
}

}  // namespace
