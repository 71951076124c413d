// Whole runs of setup: menus, Save, Cancel, Revise, Esc, and what the game's
// directory holds afterwards.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/file.h"
#include "setup/devices.h"
#include "setup/flow.h"
#include "setup_fixture.h"
#include "setup_pictures.h"

namespace {

using screen::KEY_DOWN;
using screen::KEY_ENTER;
using screen::KEY_ESC;
using screen::KEY_UP;

// Names go into the directory as spelled here, in capitals. The first fourteen are sound-effects
// drivers, which Save copies to soundrv.com; the seven ending in .ADV are music drivers, which go
// to midpak.adv. ADLIB stands in both groups, so the extension has to count when a copy is
// compared with its source.
const char* const kDrivers[] = {
    "IBMBAK.COM", "ADLIB.COM",  "SBLASTER.COM", "SBPRO.COM",   "TLXSND.COM", "KSSND.COM",  "BRSND.COM",
    "LANTSND.COM", "ECHOII.COM", "SOURCE.COM",  "DIGISP.COM",  "TANEXTX.COM", "TANSLTL.COM", "PAUDIO.COM",
    "PCSPKR.ADV",  "ADLIB.ADV",  "SBFM.ADV",    "SBPFM.ADV",   "MT32MPU.ADV", "TANDY.ADV",  "PASFM.ADV",
};

// Row 6 of each menu: its prompt, centred.
const std::string kSoundEffectsPrompt = "          Select the sound card or device to use for sound effects.";
// The 49 characters start in column (80 - 49) / 2 = 15, so 14 blanks come first. Trailing blanks
// are left out here because line() is compared with the bare text.
const std::string kMusicPrompt = "              Select the sound card or device to use for music.";

// Runs setup in a directory full of drivers and judges it by the screens at its waits and the
// files left at the end. A test queues keys with press and checks with at_wait before it calls
// run(), because run_setup returns only when setup is over. An at_wait step takes its turn when
// the keys queued before it are used up, and it must press something itself for the run to go on.
class SetupFlowTest : public SetupTest {
 protected:
  // The game's directory as the installer leaves it: every driver, each
  // with bytes of its own (a NUL, a line feed and high bytes among them).
  void SetUp() override {
    // The base fixture goes first because dir has to be ready before the drivers are written into
    // it.
    SetupTest::SetUp();
    for (const char* name : kDrivers) dir.write(name, driver_bytes(name));
  }
  static std::string driver_bytes(const std::string& name) {
    // The length 5 is needed because the literal begins with a NUL, which would otherwise end it
    // at once. The tail depends on the name's length: IBMBAK.COM has 10 characters, so it gets 100
    // + 370 = 470 letters I. ADLIB.COM and ADLIB.ADV get equal tails and differ only in the name
    // at the front.
    return name + std::string("\0\r\n\x1A\xFF", 5) + std::string(100 + name.size() * 37, name[0]);
  }

  void run() {
    setup::run_setup();
    expect_cleared_screen();
  }

  // After a run: every cell blank in yellow on blue, the cursor shown at 1,1.
  static void expect_cleared_screen() {
    // Cells count from 1 here, while screen::cursor_x and cursor_y below count from 0, so the
    // cursor at 1,1 reads as 0,0. The first wrong cell ends the check, since a screen that was not
    // cleared would otherwise report up to 2000 failures.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (ch_at(c, r) != ' ' || attr_at(c, r) != 0x1E) {
          ADD_FAILURE() << "cell " << c << "," << r << " is not blank yellow on blue";
          return;
        }
    EXPECT_TRUE(screen::cursor_visible());
    EXPECT_EQ(screen::cursor_x(), 0);
    EXPECT_EQ(screen::cursor_y(), 0);
  }

  // The menu that waits now, told by its prompt and its highlighted row.
  // Row 6 holds the prompt alone: what an earlier screen wrote there is gone.
  static void expect_menu(const std::string& prompt, std::string_view lit) {
    EXPECT_EQ(line(1, 6, 80), prompt);
    EXPECT_EQ(highlighted(), lit);
  }
  static void expect_final_menu() {
    // The final menu has no prompt on row 6; the top edge of the summary frame stands there
    // instead. Comparing the whole row also shows that the music prompt is gone.
    EXPECT_EQ(line(1, 6, 80), "                  ╔════════════════════════════════════════╗");
    EXPECT_EQ(highlighted(), setup::final_menu[0]) << "the final menu opens on Save";
  }
};

// Follows one run with no configuration file through all three menus, pressing Enter on whatever
// row is lit. The saved file therefore shows the defaults themselves: entry 1, PC Speaker, in both
// device menus.
TEST_F(SetupFlowTest, FirstRunOpensOnPcSpeakerAndSaveWrites110) {
  ASSERT_FALSE(find("miralune.cfg"));
  at_wait([&] {
    EXPECT_EQ(rows(1, 25), kFirstScreen);
    EXPECT_EQ(attr_at(29, 3), 0x1F);
    EXPECT_EQ(attr_at(27, 3), 0x13);
    EXPECT_EQ(attr_at(1, 1), 0x1E);
    EXPECT_FALSE(screen::cursor_visible());
    expect_menu(kSoundEffectsPrompt, setup::sound_effects_menu[1]);
    press({KEY_ENTER});
  });
  at_wait([&] {
    expect_menu(kMusicPrompt, setup::music_menu[1]);
    press({KEY_ENTER});
  });
  at_wait([&] {
    expect_final_menu();
    EXPECT_EQ(rows(6, 19), R"(
                  ╔════════════════════════════════════════╗
                  ║             Selected Setup             ║
                  ║                                        ║
                  ║ Sound Effects:  PC Speaker             ║
                  ║         Music:  PC Speaker             ║
                  ║                                        ║
                  ╚════════════════════════════════════════╝


                      ╔═══════════════════════════════╗
                      ║ Save - Use the selected setup ║
                      ║ Cancel - Do not use the setup ║
                      ║ Revise - Re-run setup program ║
                      ╚═══════════════════════════════╝
)");
    // Column 19 is the left edge of the summary frame, cyan on blue, and column 21 is the first
    // letter of its text, yellow on blue.
    EXPECT_EQ(attr_at(19, 9), 0x13);
    EXPECT_EQ(attr_at(21, 9), 0x1E);
    press({KEY_ENTER});
  });
  run();
  // The first byte is the sound-effects entry and the second the music entry, as the character '0'
  // plus the index. Entries above 9 run on past the digits: 16 is '@', since 48 + 16 = 64.
  EXPECT_EQ(contents("miralune.cfg"), "110");
  EXPECT_EQ(contents("soundrv.com"), driver_bytes("IBMBAK.COM"));
  EXPECT_EQ(contents("midpak.adv"), driver_bytes("PCSPKR.ADV"));
}

// A case's moves count from the row its menu opens on, not from the top. In the first case both
// menus open on 1, so 15 and 5 presses reach 16 and 6, written as "@6". In the last case 'Z'
// stands for 42 and ';' for 11, both past the last entries, 16 and 10, so both menus fall back to
// entry 1.
TEST_F(SetupFlowTest, SaveInstallsTheChosenDriversAndWritesTheChoices) {
  struct Case {
    const char* name;
    std::optional<std::string> cfg_before;
    int sound_moves;  // Down (+) or Up (-) presses in each menu
    int music_moves;
    std::string cfg_after;
    std::optional<std::string> sound_driver, music_driver;  // source of soundrv.com and midpak.adv, if copied
  } cases[] = {
      {"ProAudio Spectrum with Roland", std::nullopt, 15, 5, "@60", "PAUDIO.COM", "MT32MPU.ADV"},
      {"IBM PCjr takes the Tandy driver", std::nullopt, 14, 0, "?10", "TANEXTX.COM", "PCSPKR.ADV"},
      {"Adlib Gold shares the Adlib drivers", "33", 0, 0, "330", "ADLIB.COM", "ADLIB.ADV"},
      {"Tandy SL/TL", "1", 13, 7, ">80", "TANSLTL.COM", "TANDY.ADV"},
      {"printer type 3 is written as 0", "553", 0, 0, "550", "SBPRO.COM", "SBPFM.ADV"},
      {"a five-byte file keeps bytes 3 and 4", std::string("247\0q", 5), 1, 1, std::string("350\0q", 5),
       "ADLIB.COM", "SBPFM.ADV"},
      {"unusable fields take the first-run choice", "Z;9", 0, 0, "110", "IBMBAK.COM", "PCSPKR.ADV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory. A driver copied by an earlier case could satisfy a later one,
    // as ADLIB.COM is expected twice, and a leftover miralune.cfg would spoil the cases that need
    // a first run. find ignores case, so it also meets the MIRALUNE.CFG written below.
    for (const char* name : {"miralune.cfg", "soundrv.com", "midpak.adv"})
      if (auto p = find(name)) std::filesystem::remove(*p);
    if (c.cfg_before) dir.write("MIRALUNE.CFG", *c.cfg_before);

    auto move = [this](int moves) { press_times(moves < 0 ? KEY_UP : KEY_DOWN, moves < 0 ? -moves : moves); };
    move(c.sound_moves);
    press({KEY_ENTER});
    move(c.music_moves);
    // The second Enter takes Save, the row on which the final menu opens.
    press({KEY_ENTER, KEY_ENTER});
    run();
    // A key left over would mean that setup ended before Save or skipped a menu, even if the files
    // happened to match.
    EXPECT_EQ(pending_keys(), 0u);
    EXPECT_EQ(contents("miralune.cfg"), c.cfg_after);
    // An empty optional stands for a file that must not exist, so one comparison covers both the
    // copied and the uncopied driver.
    EXPECT_EQ(contents("soundrv.com"), c.sound_driver ? std::optional(driver_bytes(*c.sound_driver)) : std::nullopt);
    EXPECT_EQ(contents("midpak.adv"), c.music_driver ? std::optional(driver_bytes(*c.music_driver)) : std::nullopt);
  }
}

TEST_F(SetupFlowTest, NoSoundEffectsAndNoMusicCopiesNothingAndKeepsOldCopies) {
  dir.write("SOUNDRV.COM", "earlier sound driver");
  dir.write("MIDPAK.ADV", "earlier music driver");
  // Both menus open on entry 1 here, so one Up reaches entry 0 in each. The old copies must
  // neither be overwritten nor removed when there is no driver to copy.
  press({KEY_UP, KEY_ENTER, KEY_UP, KEY_ENTER, KEY_ENTER});
  run();
  EXPECT_EQ(contents("miralune.cfg"), "000");
  EXPECT_EQ(contents("soundrv.com"), "earlier sound driver");
  EXPECT_EQ(contents("midpak.adv"), "earlier music driver");
}

// Enter goes on without the missing driver: sound effects are saved as 0 and the music driver is
// still copied. Esc ends setup at the box, before the music driver is copied and before
// miralune.cfg is written.
TEST_F(SetupFlowTest, MissingSoundBlasterDriver) {
  for (int closing : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(closing == KEY_ENTER ? "Enter" : "Esc");
    for (const char* name : {"miralune.cfg", "soundrv.com", "midpak.adv", "SBLASTER.COM"})
      if (auto p = find(name)) std::filesystem::remove(*p);
    // With "210" the menus open on 2 and 1, so two Downs reach 4, Sound Blaster, and one Down
    // reaches 2, Adlib Music Card.
    dir.write("miralune.cfg", "210");
    press({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER});  // Sound Blaster, Adlib Music Card, Save
    at_wait([&] {
      const std::string message = "Unable to find file SBLASTER.COM. Run the Install program.";
      // row() holds one character per cell, so offset 10 is column 11, where the message starts
      // inside its frame.
      EXPECT_EQ(row(23).substr(10, message.size()), message);
      EXPECT_EQ(line(19, 9, 42), "║ Sound Effects:  Sound Blaster          ║") << "the summary stays";
      press({closing});
    });
    run();
    if (closing == KEY_ENTER) {
      EXPECT_EQ(contents("miralune.cfg"), "020");
      EXPECT_EQ(contents("midpak.adv"), driver_bytes("ADLIB.ADV"));
    } else {
      EXPECT_EQ(contents("miralune.cfg"), "210");
      EXPECT_EQ(find("midpak.adv"), std::nullopt);
    }
    EXPECT_EQ(find("soundrv.com"), std::nullopt);
  }
}

// The sound-effects driver is copied first and stays whichever key closes
// the box; Esc leaves miralune.cfg as it was.
TEST_F(SetupFlowTest, MissingMusicDriver) {
  std::filesystem::remove(dir / "SBFM.ADV");
  for (int closing : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(closing == KEY_ENTER ? "Enter" : "Esc");
    for (const char* name : {"miralune.cfg", "soundrv.com"})
      if (auto p = find(name)) std::filesystem::remove(*p);
    // The menus open on 1 and 3, so three Downs and one Down both reach 4. Going on with Enter
    // keeps sound effects at 4 and writes music as 0, giving "400"; the bytes after the third must
    // survive the rewrite.
    dir.write("miralune.cfg", "130tail");
    // Sound Blaster for both, Save.
    press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER});
    at_wait([&] {
      EXPECT_NE(row(23).find("Unable to find file SBFM.ADV. Run the Install program."), std::string::npos);
      press({closing});
    });
    run();
    EXPECT_EQ(contents("miralune.cfg"), closing == KEY_ENTER ? "400tail" : "130tail");
    EXPECT_EQ(contents("soundrv.com"), driver_bytes("SBLASTER.COM"));
    EXPECT_EQ(find("midpak.adv"), std::nullopt);
  }
}

// The drivers are copied before the configuration is written, so a failed write leaves new drivers
// beside the old choices. Enter and Esc give the same files here, because nothing is left to do
// after this box.
TEST_F(SetupFlowTest, ReadOnlyConfigurationKeepsItsBytesAfterTheDriversAreCopied) {
  for (int closing : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(closing == KEY_ENTER ? "Enter" : "Esc");
    for (const char* name : {"soundrv.com", "midpak.adv"})
      if (auto p = find(name)) std::filesystem::remove(*p);
    dir.write("miralune.cfg", "230");
    dos::set_read_only("miralune.cfg", true);
    press({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    at_wait([&] {
      EXPECT_NE(row(23).find("Unable to create setup file miralune.cfg"), std::string::npos) << row(23);
      press({closing});
    });
    run();
    EXPECT_EQ(contents("miralune.cfg"), "230");
    EXPECT_EQ(contents("soundrv.com"), driver_bytes("ADLIB.COM"));
    EXPECT_EQ(contents("midpak.adv"), driver_bytes("ADLIB.ADV"));
    // The flag has to come off before the next pass, which writes the same file again.
    dos::set_read_only("miralune.cfg", false);
  }
}

// The two menus number their devices differently after entry 5, so the default goes through the
// device and not through the index. For "=00", '=' is 61 - 48 = 13, Tandy EX/TX/SX/HX, which is
// row 7 of the music menu. Devices without a music row, such as 6 and 12, open on No Music.
TEST_F(SetupFlowTest, MusicZeroOpensOnTheSoundEffectsDevicesMusicRow) {
  struct Case {
    std::string cfg;
    int sound;
    int music_opens_on;
  } cases[] = {
      {"400", 4, 4},   {"500", 5, 5},  {"000", 0, 0},  {"600", 6, 0},   {"<00", 12, 0},
      {"=00", 13, 7},  {">00", 14, 8}, {"?00", 15, 9}, {"@00", 16, 10},
      {"41", 4, 1},  // PC Speaker is kept: the default is for No Music only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    dir.write("miralune.cfg", c.cfg);
    const auto before = snapshot();
    at_wait([&] {
      expect_menu(kSoundEffectsPrompt, setup::sound_effects_menu[static_cast<size_t>(c.sound)]);
      press({KEY_ENTER});
    });
    at_wait([&] {
      expect_menu(kMusicPrompt, setup::music_menu[static_cast<size_t>(c.music_opens_on)]);
      press({KEY_ESC});
    });
    run();
    EXPECT_EQ(snapshot(), before);
  }
}

// The choices are carried over in memory, since nothing is saved before the last step: the third
// pass opens on 5 and 2 while miralune.cfg still says "100". A music choice of 0 is not remembered
// as a row but gives way to the device's default again.
TEST_F(SetupFlowTest, ReviseReopensTheMenusOnTheChoicesMade) {
  dir.write("miralune.cfg", "100");
  // PC Speaker, then No Music, then Revise.
  press({KEY_ENTER});
  at_wait([&] {
    expect_menu(kMusicPrompt, setup::music_menu[1]);  // default_music of PC Speaker
    press({KEY_UP, KEY_ENTER});
  });
  at_wait([&] {
    EXPECT_EQ(line(19, 10, 42), "║         Music:  No Music               ║");
    expect_final_menu();
    press({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  });
  at_wait([&] {
    EXPECT_EQ(row(7), blank_row()) << "the summary is gone";
    EXPECT_EQ(line(27, 3, 26), "║ Miralune Setup Program ║");
    expect_menu(kSoundEffectsPrompt, setup::sound_effects_menu[1]);
    press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});  // Sound Blaster Pro
  });
  at_wait([&] {
    expect_menu(kMusicPrompt, setup::music_menu[5]);  // No Music again opens on the default
    press({KEY_UP, KEY_UP, KEY_UP, KEY_ENTER});       // Adlib Music Card
  });
  at_wait([&] {
    expect_final_menu();
    press({KEY_DOWN, KEY_DOWN, KEY_ENTER});  // Revise once more
  });
  at_wait([&] {
    expect_menu(kSoundEffectsPrompt, setup::sound_effects_menu[5]);
    press({KEY_ENTER});
  });
  at_wait([&] {
    expect_menu(kMusicPrompt, setup::music_menu[2]);
    press({KEY_ENTER});
  });
  at_wait([&] {
    expect_final_menu();
    press({KEY_ENTER});
  });
  run();
  EXPECT_EQ(contents("miralune.cfg"), "520");
  EXPECT_EQ(contents("soundrv.com"), driver_bytes("SBPRO.COM"));
  EXPECT_EQ(contents("midpak.adv"), driver_bytes("ADLIB.ADV"));
}

// Snapshots of the directory before and after must match, so neither a new file nor a changed byte
// gets by.
TEST_F(SetupFlowTest, LeavingBeforeSaveChangesNothing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"Esc in the sound-effects menu", {KEY_DOWN, KEY_ESC}},
      {"Esc in the music menu", {KEY_DOWN, KEY_ENTER, KEY_ESC}},
      {"Esc in the final menu", {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ESC}},
      {"Cancel", {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER}},
      {"Revise, then Esc", {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ESC}},
  };
  for (bool with_cfg : {false, true}) {
    // The pass without the file has to come first, because the file stays in the directory
    // afterwards. 'A' stands for music entry 17, beyond the last one, 10, so this also shows that
    // an unusable field is not tidied up on disk unless the user saves.
    if (with_cfg) dir.write("miralune.cfg", "7A0tail");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_cfg ? ", with miralune.cfg" : ", without miralune.cfg"));
      const auto before = snapshot();
      for (int k : c.keys) press({k});
      run();
      EXPECT_EQ(pending_keys(), 0u);
      EXPECT_EQ(snapshot(), before);
    }
  }
}

}  // namespace
