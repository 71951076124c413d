// The installer's start-up: the command line, loading the script, the
// installer state it sets, shutting the screen down, the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"
#include "install/script/load_script.h"
#include "install/state.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "platform/screen/screen.h"
#include "platform/textui/system.h"

namespace {

const std::string kScript = "WRITETEXT \"ok^\" END \"done\"";

// An LZSS file of literals only: each group is a flag word of ones over
// sixteen literals; the end token takes the flag after the last literal.
std::string lzss_literals(const std::string& text) {
  std::string out = "LZSS";
  for (int i = 0; i < 4; ++i) out += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  size_t at = 0;
  for (;;) {
    const size_t n = std::min<size_t>(16, text.size() - at);
    const uint16_t flags = static_cast<uint16_t>(0xFFFF << (16 - n));  // n literals, then a 0 flag
    out += static_cast<char>(flags & 0xFF);
    out += static_cast<char>(flags >> 8);
    out += text.substr(at, n);
    at += n;
    if (n < 16) break;
  }
  out += std::string(2, '\0');  // the end token
  return out;
}

// The LZSS file with another expanded size in its header.
std::string announcing(uint32_t size, std::string file) {
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return file;
}

std::string padded(size_t size) {
  std::string s = kScript;
  s.resize(size, ' ');
  return s;
}

struct LoadCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // below the kit directory
  std::vector<std::string> args;
  std::string out;
  std::string err = {};  // the reason on standard error; {kit} stands for the kit's host directory
};

const LoadCase kLoads[] = {
    {"the default script", {{"INSTALL.S", kScript}}, {}, "ok\ndone\n"},
    {"a lower-case name on disk", {{"install.s", kScript}}, {}, "ok\ndone\n"},
    {"no default script", {}, {}, "Unable to load the default installation script.\n",
     "install: INSTALL.S: not found on drive A: ({kit})\n"},
    {"a missing named script", {}, {"NOPE.S"}, "Unable to load the specified installation script NOPE.S\n",
     "install: NOPE.S: not found on drive A: ({kit})\n"},
    {"a named script below the kit", {{"SUB/MY.S", kScript}}, {"SUB\\MY.S"}, "ok\ndone\n"},
    {"a missing directory", {}, {"sub\\my.s"}, "Unable to load the specified installation script sub\\my.s\n",
     "install: SUB\\MY.S: no such directory on drive A: ({kit})\n"},
    {"a directory", {{"SUB/MY.S", kScript}}, {"SUB"}, "Unable to load the specified installation script SUB\n",
     "install: SUB: a directory on drive A: ({kit})\n"},
    {"a drive not mapped", {}, {"Q:\\MY.S"}, "Unable to load the specified installation script Q:\\MY.S\n",
     "install: Q:\\MY.S: drive Q: is not mapped to a host directory (DOS_DRIVE_Q)\n"},
    {"a name DOS cannot store", {}, {"A+B.S"}, "Unable to load the specified installation script A+B.S\n",
     "install: A+B.S: not a DOS name\n"},
    {"a path over 63 characters", {}, {std::string(60, 'D') + "\\X.S"},
     "Unable to load the specified installation script " + std::string(60, 'D') + "\\X.S\n",
     "install: " + std::string(60, 'D') + "\\X.S: longer than the 63 characters of a DOS path\n"},
    {"a second argument is ignored", {{"MY.S", kScript}}, {"MY.S", "OTHER.S"}, "ok\ndone\n"},
    {"65,535 bytes load", {{"BIG.S", padded(65535)}}, {"BIG.S"}, "ok\ndone\n"},
    {"65,536 bytes are refused", {{"BIG.S", padded(65536)}}, {"BIG.S"},
     "Unable to load the specified installation script BIG.S\n",
     "install: BIG.S: 65,536 bytes, more than the 65,535 a script may hold\n"},
    {"an LZSS script runs as its text", {{"PACKED.S", lzss_literals(kScript)}}, {"PACKED.S"}, "ok\ndone\n"},
    {"an LZSS script of more than 65,535 bytes is refused", {{"PACKED.S", lzss_literals(padded(65536))}},
     {"PACKED.S"}, "Unable to load the specified installation script PACKED.S\n",
     "install: PACKED.S: 73,740 bytes, more than the 65,535 a script may hold\n"},
    {"an LZSS script that would expand past 65,535 bytes is refused",
     {{"PACKED.S", announcing(65536, lzss_literals(kScript))}}, {"PACKED.S"},
     "Unable to load the specified installation script PACKED.S\n",
     "install: PACKED.S: expands to 65,536 bytes, more than the 65,535 a script may hold\n"},
    {"a damaged LZSS script is refused", {{"PACKED.S", lzss_literals(kScript).substr(0, 20)}}, {"PACKED.S"},
     "Unable to load the specified installation script PACKED.S\n",
     "install: PACKED.S: a damaged LZSS file (its stream does not give the size it announces)\n"},
    {"an empty script prints one empty line", {{"INSTALL.S", ""}}, {}, "\n"},
};

std::string with_kit(std::string text, const std::string& kit) {
  for (size_t at; (at = text.find("{kit}")) != std::string::npos;) text.replace(at, 5, kit);
  return text;
}

TEST(EngineStartup, LoadingTheScript) {
  for (const auto& row : kLoads) {
    InstallerRun run;
    for (const auto& [name, bytes] : row.files) run.dir().write("kit/" + name, bytes);
    RunResult r;
    const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run(row.args); });
    EXPECT_EQ(r.exit_code, 0) << row.name;
    EXPECT_EQ(r.out, row.out) << row.name;
    EXPECT_EQ(err, with_kit(row.err, run.kit())) << row.name;
    // Whatever happened, the screen is given back.
    EXPECT_FALSE(tui::running()) << row.name;
    EXPECT_FALSE(screen::attached()) << row.name;
  }
}

// A name with a slash that names a host file was meant as a host path; the
// reason says so and where the installer looks instead.
TEST(EngineStartup, AHostPathIsNamedAsOne) {
  InstallerRun run;
  run.dir().write("elsewhere/install.s", kScript);
  const std::string host = (run.dir() / "elsewhere/install.s").string();
  RunResult r;
  const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run({host}); });
  EXPECT_EQ(r.out, "Unable to load the specified installation script " + host + "\n");
  EXPECT_EQ(err, "install: " + host + ": a host path; the installer takes a DOS path, looked for on drive A: (" +
                     run.kit() + ")\n");
  EXPECT_EQ(r.exit_code, 0);
}

// A drive whose host directory is missing holds nothing; the reason names it.
TEST(EngineStartup, ADriveWhoseDirectoryIsMissing) {
  InstallerRun run;
  const std::string missing = (run.dir() / "gone").string();
  setenv("DOS_DRIVE_D", missing.c_str(), 1);
  RunResult r;
  const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run({"D:INSTALL.S"}); });
  unsetenv("DOS_DRIVE_D");
  EXPECT_EQ(err, "install: INSTALL.S: drive D: is " + missing + ", which does not exist\n");
}

TEST(EngineStartup, LoadScriptGivesItsBlocksBackWhenMemoryRunsOut) {
  TempDir dir;
  dir.write("INSTALL.S", std::string(1000, ' ') + "END");
  dos::configure_drives({{'A', dir.str()}}, 'A');
  const uint32_t pool = dos::pool_size();
  const uint32_t held = dos::pool_in_use();
  const uint32_t context = (sizeof(ScriptContext) + dos::kParagraph - 1) / dos::kParagraph;
  const struct {
    uint32_t room;  // free paragraphs in the pool
    bool loads;
  } cases[] = {{0, false}, {context, false}, {context + 62, false}, {context + 63, true}};
  for (const auto& row : cases) {
    dos::set_pool_size(held + row.room);
    ScriptContext* c = load_script("INSTALL.S");
    EXPECT_EQ(c != nullptr, row.loads) << row.room;
    if (c != nullptr) {
      EXPECT_EQ(c->text_length, 1003) << row.room;  // 63 paragraphs
    }
    release_script(c);
    EXPECT_EQ(dos::pool_in_use(), held) << row.room;
  }
  dos::set_pool_size(pool);
}

TEST(EngineStartup, AReadOnlyScriptLoads) {
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", kScript);
  std::filesystem::permissions(run.dir() / "kit/INSTALL.S", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(run.run().out, "ok\ndone\n");
}

TEST(EngineStartup, TheScriptIsLookedForOnTheProgramsDrive) {
  // The host current directory is drive C:; the program's drive A: is made
  // current before the script is looked for.
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", "END \"from A\"");
  run.dir().write("c/INSTALL.S", "END \"from C\"");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(run.target());
  const RunResult r = run.run();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(r.out, "from A\n");
  EXPECT_STREQ(installer.source_root, "A:");
  EXPECT_EQ(installer.source_drive, 'A');
}

TEST(EngineStartup, SourceRootIsTheProgramsDirectory) {
  const struct {
    std::string dir;  // of the program, below drive A's directory
    std::string root;
  } cases[] = {
      {"", "A:"},
      {"KIT", "A:\\KIT"},
      {"KIT/DISK1", "A:\\KIT\\DISK1"},
      // Too long for the field: cut, so that whatever is joined to it is refused.
      {"ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH",
       std::string("A:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH").substr(0, 63)},
  };
  for (const auto& row : cases) {
    InstallerRun run;
    const std::string dir = row.dir.empty() ? run.kit() : run.kit() + "/" + row.dir;
    run.dir().write("kit/" + (row.dir.empty() ? "" : row.dir + "/") + "INSTALL", "");
    run.dir().write("kit/INSTALL.S", "END");
    const RunResult r = run.run({}, true, dir + "/INSTALL");
    EXPECT_EQ(r.out, "\n") << row.dir;
    EXPECT_EQ(std::string(installer.source_root), row.root) << row.dir;
  }
}

TEST(EngineStartup, HelpAndVersionNeedNoScreen) {
  InstallerRun run;
  const RunResult help = run.run({"--help"});
  EXPECT_FALSE(help.screen_opened);
  EXPECT_EQ(help.exit_code, 0);
  for (const char* part : {"Usage: install [options] [script]", "\"install.s\"", "DOS_DRIVE_A", "DOS_DRIVE_C=",
                           "--record KEYS", "--keys KEYS", "--transcript OUT", "--log LOG", "Exit status"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << " in\n" << help.out;
  }
  const RunResult version = run.run({"--version"});
  EXPECT_FALSE(version.screen_opened);
  EXPECT_EQ(version.out, "install " INSTALL_TEST_VERSION "\n");
  // An option stands anywhere; after "--" a name that looks like one is a script.
  EXPECT_EQ(run.run({"SETUP.S", "--version"}).out, "install " INSTALL_TEST_VERSION "\n");
  run.dir().write("kit/--B.S", "END \"dashed\"");
  EXPECT_EQ(run.run({"--", "--b.s"}).out, "dashed\n");
}

TEST(EngineStartup, AnUnknownOptionIsAUsageError) {
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", kScript);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"SETUP.S", "--bogus"}, {"--help", "--bogus"}}) {
    RunResult r;
    const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run(args); });
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_FALSE(r.screen_opened) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(err.find("install: unknown option '--bogus'"), std::string::npos) << err;
    EXPECT_NE(err.find("Usage: install"), std::string::npos) << err;
  }
}

// The options that name files: each needs its name, as the next argument or
// after "="; a replay and a recording exclude each other, and a transcript
// belongs to a replay.
TEST(EngineStartup, FileOptionsAndTheirUsageErrors) {
  struct Row {
    std::vector<std::string> args;
    const char* error;
  };
  const Row rows[] = {
      {{"--keys"}, "install: option '--keys' needs a file name"},
      {{"--keys="}, "install: option '--keys' needs a file name"},
      {{"--log"}, "install: option '--log' needs a file name"},
      {{"--keys", "k", "--record", "r"}, "install: --keys and --record cannot go together"},
      {{"--transcript", "t"}, "install: --transcript goes with --keys"},
      {{"--record=r", "--transcript=t"}, "install: --transcript goes with --keys"},
  };
  for (const Row& row : rows) {
    InstallerRun run;
    run.dir().write("kit/INSTALL.S", kScript);
    RunResult r;
    const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run(row.args); });
    EXPECT_EQ(r.exit_code, 2) << row.args[0];
    EXPECT_FALSE(r.screen_opened) << row.args[0];
    EXPECT_EQ(err.substr(0, err.find('\n')), row.error) << row.args[0];
    EXPECT_NE(err.find("Usage: install"), std::string::npos) << err;
  }
  // "--keys=FILE" is "--keys FILE"; the script name may stand before it.
  InstallerRun run;
  run.dir().write("kit/MY.S", kScript);
  run.dir().write("keys", "# no key needed\n");
  const RunResult r = run.run({"MY.S", "--keys=" + (run.dir() / "keys").string()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "done\n");  // WRITETEXT's "ok" went onto the replay's screen, as onto a terminal
  EXPECT_FALSE(r.screen_opened);
}

TEST(EngineStartup, NoTerminal) {
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", kScript);
  RunResult r;
  const std::string err = capture_fd(STDERR_FILENO, [&] { r = run.run({}, false); });
  EXPECT_TRUE(r.screen_opened);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");  // nothing ran
  EXPECT_EQ(err, "install: no terminal\n");
}

TEST(EngineStartup, TheApplicationWindowIsClosedAtTheEnd) {
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", "MAIN \"Demo\" MAIN \"Again\" END \"bye\"");
  const RunResult r = run.run();
  EXPECT_EQ(r.out, "bye\n");
  EXPECT_NE(installer.app_window, nullptr);
  EXPECT_FALSE(tui::running());
  EXPECT_FALSE(screen::attached());
}

}  // namespace
