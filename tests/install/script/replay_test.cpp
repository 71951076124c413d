// The installer replaying keys without a terminal, in-process: its exit
// status, the transcript of its waits, and the install log (which only
// watches: a run with it does what a run without it does).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_run.h"
#include "platform/screen/session.h"
#include "transcript.h"

namespace fs = std::filesystem;

namespace {

// A replay of `script` with `keys`, plus any further options.
struct Replay {
  InstallerRun run;
  RunResult result;
  std::string transcript, log;

  Replay(const std::string& script, const std::string& keys, std::vector<std::string> options = {}) {
    if (!script.empty()) run.dir().write("kit/INSTALL.S", script);
    run.dir().write("keys", keys);
    std::vector<std::string> args = {"--keys", (run.dir() / "keys").string(), "--transcript",
                                     (run.dir() / "transcript").string()};
    args.insert(args.end(), options.begin(), options.end());
    result = run.run(args);
    transcript = run.dir().read("transcript");
    log = run.dir().read("log");
  }
};

TEST(InstallReplay, TheExitStatusTellsWhetherTheScriptReachedEnd) {
  struct Row {
    const char* name;
    const char* script;  // null: no script at all
    int status;
  };
  const Row rows[] = {
      {"END", "WRITETEXT \"a\" END \"done\"", 0},
      {"the end of the text", "WRITETEXT \"a\"", 1},
      {"a missing label", "GOTO NOWHERE END", 1},
      {"an unclosed comment", "/* END", 1},
      {"a script that cannot be loaded", nullptr, 1},
  };
  for (const Row& row : rows) {
    Replay replay(row.script != nullptr ? row.script : "", "");
    EXPECT_EQ(replay.result.exit_code, row.status) << row.name;
    EXPECT_FALSE(replay.result.screen_opened) << row.name << ": a replay needs no terminal";
    // The same script in a plain run ends with 0, as batch files expect.
    InstallerRun plain;
    if (row.script != nullptr) plain.dir().write("kit/INSTALL.S", row.script);
    EXPECT_EQ(plain.run().exit_code, 0) << row.name;
  }
  EXPECT_EQ(std::getenv(screen::kRunVariable), nullptr) << "the run is over";
}

TEST(InstallReplay, EveryWaitAddsItsWholeScreenToTheTranscript) {
  Replay replay(
      "MAIN \"Replay\"\n"
      "WRITETEXT \"^^^on the screen^\"\n"
      "PROMPT MESSAGE \"Hello\" \"World\"\n"
      "PROMPT DESTINATION \"C:\\GAME\"\n"
      "END \"done\"\n",
      "# the message, then the destination field\n"
      "Enter\n"
      "End\n"
      "\"S\"\n"
      "Enter\n");
  ASSERT_EQ(replay.result.exit_code, 0);
  EXPECT_EQ(replay.result.out, "done\n");  // the closing text still goes to standard output
  const std::vector<TranscriptScreen> screens = read_transcript(replay.transcript);
  ASSERT_EQ(screens.size(), 4u) << replay.transcript;
  const char* headings[] = {"--- wait 1: install, key Enter", "--- wait 2: install, key End",
                            "--- wait 3: install, key \"S\"", "--- wait 4: install, key Enter"};
  for (size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].heading, headings[i]);
    ASSERT_EQ(screens[i].rows.size(), 25u);
    for (const std::string& row : screens[i].rows) EXPECT_EQ(utf8_length(row), 80u) << "[" << row << "]";
    // The clock stands still, so that a replay repeats screen for screen.
    EXPECT_EQ(screens[i].rows[24].substr(screens[i].rows[24].size() - 9), "00:00:00 ");
  }
  const std::vector<std::string>& message = screens[0].rows;
  EXPECT_NE(message[0].find("Replay"), std::string::npos);
  // What the script writes to standard output shows over the windows, as a
  // terminal shows it, wherever standard output goes.
  EXPECT_EQ(message[3].substr(0, 14), "on the screen ");
  EXPECT_TRUE(std::any_of(message.begin(), message.end(),
                          [](const std::string& row) { return row.find("Hello") != std::string::npos; }));
  // Each screen is the one the key was about to answer: the typed letter
  // shows only on the wait after it.
  auto field_row = [](const TranscriptScreen& s) {
    for (const std::string& row : s.rows)
      if (row.find("C:\\GAME") != std::string::npos) return row;
    return std::string();
  };
  EXPECT_EQ(field_row(screens[2]).find("C:\\GAMES"), std::string::npos);
  EXPECT_NE(field_row(screens[3]).find("C:\\GAMES"), std::string::npos) << field_row(screens[3]);
}

// A program that is not ours, run between two waits, takes no key and
// writes nothing to the transcript: the installer's next wait gets the next
// key. It runs as any child does, with the run's variable beside its own.
TEST(InstallReplay, AChildThatIsNotOursLeavesTheKeysAlone) {
  InstallerRun run;
  const fs::path child = run.dir().write("kit/OTHER.COM",
                                         "#!/bin/sh\n"
                                         "echo \"$INSTALLKIT_RUN\" > SEEN.TXT\n"
                                         "exit 4\n");
  fs::permissions(child, fs::perms::owner_all);
  run.dir().write("kit/INSTALL.S",
                  "MAIN \"Child\"\n"
                  "PROMPT MESSAGE \"Before\" \"\"\n"
                  "SPAWN \"OTHER\"\n"
                  "PROMPT MESSAGE \"After\" \"\"\n"
                  "END \"done\"\n");
  run.dir().write("keys", "Enter\nAlt-O\n");
  const RunResult r = run.run({"--keys", (run.dir() / "keys").string(), "--transcript",
                               (run.dir() / "transcript").string(), "--log", (run.dir() / "log").string()});
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<TranscriptScreen> screens = read_transcript(run.dir().read("transcript"));
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].heading, "--- wait 1: install, key Enter");
  EXPECT_EQ(screens[1].heading, "--- wait 2: install, key Alt-O");
  EXPECT_NE(run.dir().read("log").find("  ran OTHER, exit status 4\n"), std::string::npos) << run.dir().read("log");
  EXPECT_NE(run.dir().read("kit/SEEN.TXT"), "\n") << "the child saw the run's variable";
}

TEST(InstallReplay, TheLogTellsEachStatementAndWhatItDid) {
  const std::string script =
      "MAIN \"Log\"\r\n"
      "PROMPT DESTINATION \"C:\\GAME\"\r\n"
      "MD INSTALL\r\n"
      "CD SOURCE \"\\DISK1\"\r\n"
      "COPY \"*.TXT\"\r\n"
      "CD SOURCE \"\\NOPE\"\r\n"
      "RENAME \"A.TXT\" \"B.TXT\"\r\n"
      "CD INSTALL\r\n"
      "OPENTEXT \"NOTES.TXT\" WRITETEXT \"hi^\" CLOSETEXT\r\n"
      "// a full disk: the script is not told, the log is\r\n"
      "OPENTEXT \"D:\\FULL\"\r\n"
      "WRITETEXT \"lost\"\r\n"
      "CLOSETEXT\r\n"
      "BRAND \"B.TXT\" \"bc\" \"yz\" BRAND \"B.TXT\" \"q\" \"r\"\r\n"
      "SPAWN \"A:\\PROBE\" SPAWN \"NONE\"\r\n"
      "IF DEST FREE 70000 { }\r\n"
      "END\r\n";
  const char* expected =
      "install.s:1: MAIN \"Log\"\n"
      "install.s:2: PROMPT DESTINATION \"C:\\GAME\"\n"
      "install.s:3: MD INSTALL\n"
      "  made directory C:\\GAME\n"
      "install.s:4: CD SOURCE \"\\DISK1\"\n"
      "install.s:5: COPY \"*.TXT\"\n"
      "  wrote C:\\GAME\\A.TXT, 3 bytes\n"
      "install.s:6: CD SOURCE \"\\NOPE\"\n"
      "  error set: cannot change to A:\\NOPE\n"
      "install.s:7: RENAME \"A.TXT\" \"B.TXT\"\n"
      "  renamed C:\\GAME\\A.TXT to C:\\GAME\\B.TXT\n"
      "install.s:8: CD INSTALL\n"
      "install.s:9: OPENTEXT \"NOTES.TXT\"\n"
      "install.s:9: WRITETEXT \"hi^\"\n"
      "install.s:9: CLOSETEXT\n"
      "  wrote C:\\GAME\\NOTES.TXT, 4 bytes\n"
      "install.s:11: OPENTEXT \"D:\\FULL\"\n"
      "install.s:12: WRITETEXT \"lost\"\n"
      "install.s:13: CLOSETEXT\n"
      "  text file D:\\FULL cut short (Disk full)\n"
      "  wrote D:\\FULL, 0 bytes\n"
      "install.s:14: BRAND \"B.TXT\" \"bc\" \"yz\"\n"
      "  stamped C:\\GAME\\B.TXT at byte 1\n"
      "install.s:14: BRAND \"B.TXT\" \"q\" \"r\"\n"
      "  did not stamp C:\\GAME\\B.TXT (no marker)\n"
      "install.s:15: SPAWN \"A:\\PROBE\"\n"
      "  ran A:\\PROBE, exit status 7\n"
      "install.s:15: SPAWN \"NONE\"\n"
      "  did not run NONE (File not found)\n"
      "install.s:16: IF DEST FREE 4464\n"  // the number as the statement sees it
      "install.s:17: END\n"
      "the script reached END\n";
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";

  auto prepare = [](const InstallerRun& run) {
    run.dir().write("kit/DISK1/A.TXT", "abc");
    const fs::path probe = run.dir().write("kit/PROBE.COM", "#!/bin/sh\nexit 7\n");
    fs::permissions(probe, fs::perms::owner_all);
    setenv("DOS_DRIVE_D", "/dev", 1);
  };
  auto tree = [](const InstallerRun& run) {
    std::string listing;
    for (const auto& e : fs::recursive_directory_iterator(run.target()))
      listing += fs::relative(e.path(), run.target()).string() + "=" +
                 (e.is_regular_file() ? TempDir::read_file(e.path()) : "dir") + "\n";
    return listing;
  };

  InstallerRun logged;
  prepare(logged);
  logged.dir().write("kit/INSTALL.S", script);
  logged.dir().write("keys", "Enter\n");
  const std::string log_path = (logged.dir() / "log").string();
  const RunResult with_log = logged.run({"--keys", (logged.dir() / "keys").string(), "--log", log_path});
  EXPECT_EQ(with_log.exit_code, 0);
  EXPECT_EQ(logged.dir().read("log"), expected);

  InstallerRun silent;
  prepare(silent);
  silent.dir().write("kit/INSTALL.S", script);
  silent.dir().write("keys", "Enter\n");
  const RunResult without = silent.run({"--keys", (silent.dir() / "keys").string()});
  unsetenv("DOS_DRIVE_D");
  EXPECT_EQ(without.exit_code, with_log.exit_code);
  EXPECT_EQ(without.out, with_log.out);
  EXPECT_EQ(tree(silent), tree(logged));
  EXPECT_NE(tree(logged).find("GAME/B.TXT=ayz"), std::string::npos) << tree(logged);
}

// The log also serves a run in the terminal; one that cannot be written is
// a wrong command line, before anything runs.
TEST(InstallReplay, ALogInAPlainRunAndOneThatCannotBeWritten) {
  InstallerRun run;
  run.dir().write("kit/INSTALL.S", "MD DEST \"C:\\X\" END");
  const RunResult plain = run.run({"--log", (run.dir() / "log").string()});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(run.dir().read("log"),
            "install.s:1: MD DEST \"C:\\X\"\n  made directory C:\\X\n"
            "install.s:1: END\nthe script reached END\n");

  InstallerRun refused;
  refused.dir().write("kit/INSTALL.S", "MD DEST \"C:\\X\" END");
  const std::string out = capture_fd(STDERR_FILENO, [&] {
    EXPECT_EQ(refused.run({"--log", (refused.dir() / "no/such/dir/log").string()}).exit_code, 2);
  });
  EXPECT_NE(out.find("install: cannot write the log"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(refused.target() + "/X")) << "nothing ran";
}

}  // namespace
