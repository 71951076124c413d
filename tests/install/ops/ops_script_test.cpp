// COPY and DECODE inside a script: IF ERROR sees their failures.
#include <filesystem>

#include "archive_maker.h"
#include "install/script/load_script.h"
#include "install/script/statement_loop.h"
#include "install/startup.h"
#include "ops_fixture.h"

namespace fs = std::filesystem;

namespace {

class OpsScript : public OpsDisks {
 protected:
  // Runs the script from C:\INSTALL.S; what it wrote to C:\LOG.TXT.
  std::string run_script_text(const std::string& script) {
    c.write("INSTALL.S", script);
    ScriptContext* context = load_script("C:\\INSTALL.S");
    if (context == nullptr) return "not loaded";
    run_script(context, keyword_table());
    release_script(context);
    return c.read("LOG.TXT");
  }
};

constexpr const char* kScript = R"(
OPENTEXT "C:\LOG.TXT"
COPY *.DAT
IF ERROR { WRITETEXT "copy failed^" }
DECODE GAME.ARC
IF ERROR { WRITETEXT "decode failed^" }
IF OK { WRITETEXT "ok?^" }
IF CANCEL { WRITETEXT "cancelled?^" }
WRITETEXT "done^"
CLOSETEXT
END
)";

TEST_F(OpsScript, ErrorFlagReachesTheScript) {
  source_file("BIG.DAT", sample_bytes(100000));
  a.write("GAME.ARC", archive_of({{"", "UNPACKED.DAT", sample_bytes(100000, 2), true}}));
  StdoutCapture out;
  EXPECT_EQ(run_script_text(kScript), "done\r\n");
  EXPECT_EQ(fs::file_size(dest("BIG.DAT")), 100000u);
  EXPECT_EQ(fs::file_size(dest("UNPACKED.DAT")), 100000u);

  // On a full disk both statements fail and the script says so.
  fs::remove(c / "LOG.TXT");
  const int code = on_full_disk(50000, [&] {
    return run_script_text(kScript) == "copy failed\r\ndecode failed\r\ndone\r\n" ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << c.read("LOG.TXT");
}

}  // namespace
