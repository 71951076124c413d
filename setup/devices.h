// The setup program's device tables: the rows of its three menus, the driver
// file behind each device row, and the music device that goes with each
// sound-effects device. A device's row index is what miralune.cfg stores.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace setup {

constexpr int kSoundEffectsDevices = 17;
constexpr int kMusicDevices = 11;
constexpr int kPrinterTypes = 5;  // 0 No Printer ... 4 Ink Jet; no menu offers them

// Each row starts with a space and is padded to the menu's width.
extern const std::array<std::string_view, kSoundEffectsDevices> sound_effects_menu;
extern const std::array<std::string_view, kMusicDevices> music_menu;
extern const std::array<std::string_view, 3> final_menu;

enum FinalChoice { final_save = 0, final_cancel = 1, final_revise = 2 };

// Driver file of each device row, as the installer names it; null for row 0,
// which has none.
extern const std::array<const char*, kSoundEffectsDevices> sound_effects_driver;
extern const std::array<const char*, kMusicDevices> music_driver;

// The music row that names the same device as a sound-effects row, else
// No Music (0).
extern const std::array<int16_t, kSoundEffectsDevices> default_music;

}  // namespace setup
