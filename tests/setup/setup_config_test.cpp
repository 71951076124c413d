// miralune.cfg and the driver copy.
#include <dirent.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/file.h"
#include "platform/dos/memory.h"
#include "setup/config.h"
#include "setup/screen_layer.h"
#include "setup_fixture.h"

namespace {

using screen::KEY_ENTER;
using screen::KEY_ESC;

// Open descriptors of this process: a copy must leave none behind.
int open_descriptors() {
  // The total also takes in the "." and ".." entries and the descriptor opendir itself holds, so
  // it is not the exact number of open files. That surplus is the same on each call, so only the
  // comparison of two calls means something.
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// All 256 byte values, over and over: no conversion may touch them.
std::string binary(size_t size) {
  std::string s(size, '\0');
  // Since 7 is odd, each full run of 256 bytes holds all 256 values, and i / 256 shifts the next
  // run by one: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1. Neighbouring runs therefore
  // differ, and a repeated or swapped one shows up in the comparison.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// Caps the size of files this process writes, as a full disk would.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    // Must come before the limit: by default SIGXFSZ ends the process, while with it ignored the
    // write past the cap simply fails with an error.
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit cap = old_;
    // Only the soft limit goes down. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    // Undone in reverse order, so that the cap is gone before the signal gets its old handling
    // back.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
};

using SetupConfigTest = SetupTest;

TEST_F(SetupConfigTest, LoadSetupReadsThreeCharactersAndDefaultsWhatIsMissingOrOutOfRange) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no miralune.cfg
    const char* host_name;
    // The expected row is the character's distance from '0': '@' gives 0x40 - 0x30 = 16 and ':'
    // gives 10. Rows run to 16, 10 and 4; a field that is missing or outside its range falls back
    // to 1, 1 or 0 by itself, so "7;2" keeps 7 and 2 and only the music becomes 1.
    int sound, music, printer;
  } cases[] = {
      {"no file", std::nullopt, "miralune.cfg", 1, 1, 0},
      {"first row of each", "000", "miralune.cfg", 0, 0, 0},
      {"last row of each", "@:4", "miralune.cfg", 16, 10, 4},
      {"found in capitals", "@60", "MIRALUNE.CFG", 16, 6, 0},
      {"printer 3 and more bytes", "593xyz", "miralune.cfg", 5, 9, 3},
      {"empty", "", "miralune.cfg", 1, 1, 0},
      {"one byte", "4", "miralune.cfg", 4, 1, 0},
      {"two bytes", "?:", "miralune.cfg", 15, 10, 0},
      {"past the last row", "A;5", "miralune.cfg", 1, 1, 0},
      {"below the first row", "/  ", "miralune.cfg", 1, 1, 0},
      {"one field out of range", "7;2", "miralune.cfg", 7, 1, 2},
      {"high bytes", "\xB0\xFF\x80", "miralune.cfg", 1, 1, 0},
  };
  for (const Case& c : cases) {
    // Both spellings go, because on a case-sensitive host they are two files and the one from an
    // earlier case could be read instead.
    std::filesystem::remove(dir / "miralune.cfg");
    std::filesystem::remove(dir / "MIRALUNE.CFG");
    if (c.file) dir.write(c.host_name, *c.file);
    // No case expects -7, so a field that load_setup leaves alone fails the test.
    setup::selection = {-7, -7, -7};
    setup::load_setup();
    EXPECT_EQ(setup::selection.sound_effects_device, c.sound) << c.name;
    EXPECT_EQ(setup::selection.music_device, c.music) << c.name;
    EXPECT_EQ(setup::selection.printer_type, c.printer) << c.name;
  }
  EXPECT_EQ(row(23), blank_row()) << "loading shows no message";
}

TEST_F(SetupConfigTest, CopyIsByteForByteForAnySizeAndReplacesTheOldFile) {
  dos::set_pool_size(0x10000);  // 1 MiB: the 16-bit limit would cut the large one
  // The sizes sit on either side of a 16-byte paragraph and of the 16-bit limit; the last needs
  // more than three blocks of 64 KiB.
  for (size_t size : {size_t{1}, size_t{16}, size_t{17}, size_t{65535}, size_t{65536}, size_t{200001}}) {
    SCOPED_TRACE(size);
    const std::string bytes = binary(size);
    dir.write("SBPRO.COM", bytes);
    // If the copy wrote over the old file without cutting it first, 100 of these bytes would
    // remain at the end.
    dir.write("SOUNDRV.COM", std::string(size + 100, 'o'));  // longer than the new one
    const int fds = open_descriptors();
    EXPECT_EQ(setup::copy_driver_file("SBPRO.COM", "soundrv.com"), 0);
    EXPECT_EQ(contents("soundrv.com"), bytes);
    EXPECT_EQ(contents("SBPRO.COM"), bytes);
    EXPECT_EQ(dos::pool_in_use(), 0u) << "the block must be given back";
    EXPECT_EQ(open_descriptors(), fds);
  }
  EXPECT_EQ(row(23), blank_row()) << "a copy shows nothing";
}

TEST_F(SetupConfigTest, CopyCreatesTheInstalledNameWhenThereIsNone) {
  dir.write("pcspkr.adv", "speaker");  // as a lower-case host name
  EXPECT_EQ(setup::copy_driver_file("PCSPKR.ADV", "midpak.adv"), 0);
  EXPECT_EQ(contents("midpak.adv"), "speaker");
}

TEST_F(SetupConfigTest, CopyFailuresShowTheirMessageAndGiveBackTheKey) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
    std::optional<std::string> installed_after;  // soundrv.com afterwards
  } cases[] = {
      {"missing driver", [] {}, "Unable to find file SBLASTER.COM. Run the Install program.", "old driver"},
      // DOS has no block of 0 paragraphs: an empty driver cannot be copied.
      {"empty driver", [this] { dir.write("SBLASTER.COM", ""); }, "Not enough memory to copy file SBLASTER.COM",
       "old driver"},
      {"no memory",
       [this] {
         // 4,000 bytes take 250 paragraphs, more than the 200 the pool is left with.
         dir.write("SBLASTER.COM", binary(4000));
         dos::set_pool_size(200);  // 3,200 bytes
       },
       "Not enough memory to copy file SBLASTER.COM", "old driver"},
      {"installed name read-only",
       [this] {
         dir.write("SBLASTER.COM", binary(300));
         dos::set_read_only("soundrv.com", true);
       },
       "Unable to create file soundrv.com", "old driver"},
  };
  for (const Case& c : cases) {
    for (int closing : {KEY_ENTER, KEY_ESC}) {
      SCOPED_TRACE(std::string(c.name) + (closing == KEY_ENTER ? ", Enter" : ", Esc"));
      std::filesystem::remove(dir / "SBLASTER.COM");
      if (auto p = find("soundrv.com")) std::filesystem::remove(*p);
      dir.write("SOUNDRV.COM", "old driver");
      // Read before arrange(), which may shrink the pool; the end of the round puts this size back
      // for the next one.
      const uint32_t pool = dos::pool_size();
      c.arrange();
      const int fds = open_descriptors();
      // The step runs inside copy_driver_file below, when the message box waits on an empty key
      // queue, so the locals it captures by reference are still alive.
      at_wait([&] {
        // The message is centred, less one column: "Unable to create file soundrv.com" has 33
        // characters, so it is found at (80 - 33) / 2 - 1 = 22, counted from 0.
        EXPECT_EQ(row(23).find(c.message), (80 - c.message.size()) / 2 - 1);
        EXPECT_EQ(open_descriptors(), fds) << "files stay open while the box shows";
        press({closing});
      });
      EXPECT_EQ(setup::copy_driver_file("SBLASTER.COM", "soundrv.com"), closing == KEY_ENTER ? 13 : 27);
      EXPECT_EQ(contents("soundrv.com"), c.installed_after);
      EXPECT_EQ(dos::pool_in_use(), 0u);
      // Done in every round, whether or not the case set it, so that the next one can replace the
      // file.
      dos::set_read_only("soundrv.com", false);
      dos::set_pool_size(pool);
    }
  }
}

TEST_F(SetupConfigTest, ShortWriteReportsTheInstalledNameAndLeavesNoCutDriver) {
  dir.write("SBLASTER.COM", binary(20000));
  dir.write("SOUNDRV.COM", "old driver");
  int result = 0;
  at_wait([&] {
    EXPECT_NE(row(23).find("Unable to create file soundrv.com"), std::string::npos) << row(23);
    press({KEY_ENTER});
  });
  {
    // The cap covers the copy alone. The 20,000-byte driver had to be written before it, and would
    // have been cut at 4,096 bytes too.
    FileSizeCap cap(4096);
    result = setup::copy_driver_file("SBLASTER.COM", "soundrv.com");
  }
  EXPECT_EQ(result, 13);
  // Unlike the failures above, this one comes after the installed file was opened for writing, so
  // the old driver is lost as well and no file is left under that name.
  EXPECT_EQ(find("soundrv.com"), std::nullopt);
  EXPECT_EQ(dos::pool_in_use(), 0u);
}

TEST_F(SetupConfigTest, ConfigurationThatCannotBeWrittenCancels) {
  // No drivers to copy: only a new miralune.cfg is written, and the disk
  // takes two of its three bytes.
  for (int closing : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(closing == KEY_ENTER ? "Enter" : "Esc");
    setup::selection = {0, 0, 0};
    at_wait([&] {
      EXPECT_NE(row(23).find("Unable to create setup file miralune.cfg"), std::string::npos) << row(23);
      press({closing});
    });
    setup::SaveResult result;
    {
      FileSizeCap cap(2);
      result = setup::install_drivers_and_save();
    }
    // Both keys give the same result here, whereas copy_driver_file passes on which key closed the
    // box.
    EXPECT_EQ(result, setup::SaveResult::cancelled);
    EXPECT_EQ(find("miralune.cfg"), std::nullopt) << "a cut file it created must not stay";
  }
}

}  // namespace
