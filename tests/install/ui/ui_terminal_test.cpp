// Every PROMPT form in a real terminal: the installer runs a script under
// tmux, answered with real keys, and the script writes down what it was told.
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

// The script keeps DOS line ends: a // comment would run to the next CR LF.
std::string dos_lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The screen line above the first one that holds `text`.
std::string line_above(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return "";
  const size_t end = screen.rfind('\n', at);
  if (end == std::string::npos || end == 0) return "";
  const size_t start = screen.rfind('\n', end - 1);
  return screen.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

const char* const kScript = R"(MAIN "Prompt Check"
OPENTEXT "C:\ANSWERS.TXT"
COPYRIGHT "Prompt Check 1.0" "Lantern Hill Games" "" "not shown"
PROMPT DESTINATION "C:\MIRALUNE"
IF OK { WRITETEXT "destination ok^" MD INSTALL }
IF CANCEL { WRITETEXT "destination cancel^" }
PROMPT DISK "Check Disk 1"
IF OK { WRITETEXT "disk ok^" }
IF BACKUP { WRITETEXT "disk backup^" }
PROMPT LIST 0 HEADS ITEMS 1
IF SELECT 0 0 { WRITETEXT "list 0^" }
IF SELECT 0 1 { WRITETEXT "list 1^" }
IF SELECT 0 2 { WRITETEXT "list 2^" }
PROMPT MESSAGE "Message line one." "Message line two."
IF OK { WRITETEXT "message ok^" }
PROMPT ERROR "Error line one." "Error line two."
IF CANCEL { WRITETEXT "error cancel^" }
PROMPT QUESTION "Question line one?" "Question line two."
IF OK { WRITETEXT "question yes^" }
IF CANCEL { WRITETEXT "question no^" }
CLOSETEXT
END "finished
"
HEADS: "Choose the level of detail." "Low detail runs best on slower computers." RETURN
ITEMS: "Low detail" "Normal detail" "High detail" RETURN
)";

class UiTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(env("TEST_BIN_DIR")) / "install";
    ASSERT_TRUE(fs::exists(program)) << program;
    kit_.write("INSTALL.S", dos_lines(kScript));
    fs::create_symlink(program, kit_ / "INSTALL");
  }

  TempDir kit_;      // drive A: the installer and its script
  TempDir drive_c_;  // drive C: where it installs
};

TEST_F(UiTerminal, EveryPromptAnsweredWithRealKeys) {
  TmuxSession s("./INSTALL", {.cwd = kit_.str(),
                              .env = {{"DOS_DRIVE_A", kit_.str()},
                                      {"DOS_DRIVE_C", drive_c_.str()},
                                      {"LSAN_OPTIONS", env("LSAN_OPTIONS")}}});
  ASSERT_TRUE(s.started());

  // The copyright box stops at its empty third line.
  ASSERT_TRUE(s.wait_for_all({"Prompt Check 1.0", "Lantern Hill Games"}, 15000)) << s.capture();
  EXPECT_EQ(s.capture().find("not shown"), std::string::npos);
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for("Enter the installation disk drive and directory.")) << s.capture();
  ASSERT_TRUE(s.wait_for("C:\\MIRALUNE")) << s.capture();
  // A path that would not fit is refused: the dialog stays.
  for (int i = 0; i < 11; ++i) s.send_keys({"BSpace"});
  s.send_text("c:\\" + std::string(61, 'x'));
  ASSERT_TRUE(s.wait_for(std::string(40, 'x'))) << s.capture();
  s.send_keys({"Enter"});
  s.send_keys({"Home"});
  for (int i = 0; i < 64; ++i) s.send_keys({"Delete"});
  s.send_text("c:\\games");
  ASSERT_TRUE(s.wait_until([](const std::string& screen) {
    return screen.find("c:\\games ") != std::string::npos && screen.find("xxxx") == std::string::npos;
  })) << s.capture();
  EXPECT_NE(s.capture().find("Enter the installation disk drive and directory."), std::string::npos);
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for_all({"Please insert the disk labeled:", "\u25BA Check Disk 1", "Into drive A"})) << s.capture();
  s.send_keys({"M-b"});

  ASSERT_TRUE(s.wait_for_all({"Choose the level of detail.", "Low detail runs best on slower computers."})) << s.capture();
  // The description line stands right above the list's frame.
  ASSERT_TRUE(s.wait_until([](const std::string& screen) {
    return line_above(screen, "\u250C").find("Normal detail") != std::string::npos;
  })) << s.capture();
  s.send_keys({"Down"});
  ASSERT_TRUE(s.wait_until([](const std::string& screen) {
    return line_above(screen, "\u250C").find("High detail") != std::string::npos;
  })) << s.capture();
  s.send_keys({"Enter"});

  ASSERT_TRUE(s.wait_for_all({"Message line one.", "Message line two."})) << s.capture();
  s.send_keys({"M-o"});

  ASSERT_TRUE(s.wait_for_all({"ERROR!", "Error line one."})) << s.capture();
  s.send_keys({"Escape"});

  ASSERT_TRUE(s.wait_for_all({"Question line one?", "Yes"})) << s.capture();
  s.send_keys({"Tab", "Enter"});  // from Yes to No

  ASSERT_TRUE(s.wait_for("finished", 15000)) << s.capture();
  EXPECT_EQ(s.wait_exit(), 0);

  EXPECT_EQ(TempDir::read_file(drive_c_ / "ANSWERS.TXT"),
            "destination ok\r\ndisk backup\r\nlist 2\r\nmessage ok\r\nerror cancel\r\nquestion no\r\n");
  EXPECT_TRUE(fs::is_directory(drive_c_ / "GAMES")) << "MD INSTALL did not make C:\\GAMES";
}

}  // namespace
