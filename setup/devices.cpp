#include "setup/devices.h"

namespace setup {

const std::array<std::string_view, kSoundEffectsDevices> sound_effects_menu = {
    " No Sound Effects        ",
    " PC Speaker              ",
    " Adlib Music Card        ",
    " Adlib Gold              ",
    " Sound Blaster           ",
    " Sound Blaster Pro       ",
    " Talix Parlette          ",
    " Talix Kestrone          ",
    " Talix Brennor II        ",
    " Lantastic Voice Adapter ",
    " Echo II                 ",
    " Sound Source            ",
    " Digispeech              ",
    " Tandy EX/TX/SX/HX       ",
    " Tandy SL/TL             ",
    " IBM PCjr                ",
    " ProAudio Spectrum       ",
};

const std::array<std::string_view, kMusicDevices> music_menu = {
    " No Music                ",
    " PC Speaker              ",
    " Adlib Music Card        ",
    " Adlib Gold              ",
    " Sound Blaster           ",
    " Sound Blaster Pro       ",
    " Roland MT-32 or LAPC-1  ",
    " Tandy EX/TX/SX/HX       ",
    " Tandy SL/TL             ",
    " IBM PCjr                ",
    " ProAudio Spectrum       ",
};

const std::array<std::string_view, 3> final_menu = {
    " Save - Use the selected setup ",
    " Cancel - Do not use the setup ",
    " Revise - Re-run setup program ",
};

const std::array<const char*, kSoundEffectsDevices> sound_effects_driver = {
    nullptr,          // No Sound Effects
    "IBMBAK.COM",     // PC Speaker
    "ADLIB.COM",      // Adlib Music Card
    "ADLIB.COM",      // Adlib Gold
    "SBLASTER.COM",   // Sound Blaster
    "SBPRO.COM",      // Sound Blaster Pro
    "TLXSND.COM",     // Talix Parlette
    "KSSND.COM",      // Talix Kestrone
    "BRSND.COM",      // Talix Brennor II
    "LANTSND.COM",    // Lantastic Voice Adapter
    "ECHOII.COM",     // Echo II
    "SOURCE.COM",     // Sound Source
    "DIGISP.COM",     // Digispeech
    "TANEXTX.COM",    // Tandy EX/TX/SX/HX
    "TANSLTL.COM",    // Tandy SL/TL
    "TANEXTX.COM",    // IBM PCjr: the Tandy EX/TX/SX/HX driver
    "PAUDIO.COM",     // ProAudio Spectrum
};

const std::array<const char*, kMusicDevices> music_driver = {
    nullptr,          // No Music
    "PCSPKR.ADV",     // PC Speaker
    "ADLIB.ADV",      // Adlib Music Card
    "ADLIB.ADV",      // Adlib Gold
    "SBFM.ADV",       // Sound Blaster
    "SBPFM.ADV",      // Sound Blaster Pro
    "MT32MPU.ADV",    // Roland MT-32 or LAPC-1
    "TANDY.ADV",      // Tandy EX/TX/SX/HX
    "TANDY.ADV",      // Tandy SL/TL
    "TANDY.ADV",      // IBM PCjr
    "PASFM.ADV",      // ProAudio Spectrum
};

const std::array<int16_t, kSoundEffectsDevices> default_music = {
    0,                      // No Sound Effects: No Music
    1, 2, 3, 4, 5,          // PC Speaker to Sound Blaster Pro: the same device
    0, 0, 0, 0, 0, 0, 0,    // Talix Parlette to Digispeech: no music row
    7, 8, 9, 10,            // Tandy EX/TX/SX/HX, Tandy SL/TL, IBM PCjr, ProAudio Spectrum
};

}  // namespace setup
