// Pictures of setup's screens (picture.h) that more than one test compares:
// the same screen in memory and on a real terminal.
#pragma once

// The first screen of a run: the title, the sound-effects menu from its
// first row, and the help lines.
inline constexpr const char* kFirstScreen = R"(

                          ╔════════════════════════╗
                          ║ Miralune Setup Program ║
                          ╚════════════════════════╝

          Select the sound card or device to use for sound effects.

                         ╔═════════════════════════╗
                         ║ No Sound Effects        ║
                         ║ PC Speaker              ║
                         ║ Adlib Music Card        ║
                         ║ Adlib Gold              ║
                         ║ Sound Blaster           ║
                         ║ Sound Blaster Pro       ║
                         ║ Talix Parlette          ║
                         ║ Talix Kestrone          ║
                         ║ Talix Brennor II        ║
                         ║ Lantastic Voice Adapter ║
                         ║ Echo II                 ║
                         ╚════════ ↓ more ↓ ═══════╝

            Use the Up and Down arrow keys to make your selection.

         Press Enter to select an item or press Esc to cancel Setup.

)";
