// The setup state, miralune.cfg and the driver copy.
//
// miralune.cfg: the first three bytes hold 48 + the sound-effects row, 48 +
// the music row and 48 + the printer type ("@60" is ProAudio Spectrum, Roland
// MT-32, no printer); bytes after them belong to others and are kept. All
// files live in the current directory.
#pragma once

#include <cstdint>

namespace setup {

struct SetupSelection {
  int16_t sound_effects_device;  // row of sound_effects_menu; -1 while a menu was left with Esc
  int16_t music_device;          // row of music_menu; -1 likewise
  int16_t printer_type;          // 0-4; always stored as 0
};

// The first-run setup: PC Speaker for both, no printer.
constexpr SetupSelection kFirstRunSetup = {1, 1, 0};

// The one setup state of the run.
extern SetupSelection selection;

constexpr const char* kConfigFile = "miralune.cfg";
constexpr const char* kSoundEffectsFile = "soundrv.com";
constexpr const char* kMusicFile = "midpak.adv";

// Fills `selection` from miralune.cfg. A missing file gives the first-run
// setup; a field that is missing or names no row of its menu gets its
// first-run value.
void load_setup();

enum class SaveResult { done, cancelled };

// Copies the chosen drivers to soundrv.com and midpak.adv, then writes the
// choices into miralune.cfg. A driver that fails is dropped on Enter (stored
// as 0) and cancels everything on Esc; a configuration file that cannot be
// written cancels whatever the key.
SaveResult install_drivers_and_save();

// Copies `source` to `destination` whole, replacing it. Returns 0, or the key
// that closed the error box that reported the failure (13 or 27).
int copy_driver_file(const char* source, const char* destination);

}  // namespace setup
