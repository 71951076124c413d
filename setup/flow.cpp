/*
 * Runs the setup dialogue on the attached screen: run_setup prepares the display, loads the stored
 * choices once and repeats run_pass until a pass returns false. Each pass writes its answers into
 * the shared selection, from which the summary box and the saving step read. A menu left with Esc
 * stores -1 there, so the pass has to end before that value can serve as an array index.
 */
#include "setup/flow.h"

#include <array>
#include <string>

#include "platform/screen/conio.h"
#include "setup/config.h"
#include "setup/devices.h"
#include "setup/screen_layer.h"

namespace setup {
namespace {

constexpr std::string_view kTitle = "Miralune Setup Program";
constexpr std::string_view kSoundEffectsPrompt = "Select the sound card or device to use for sound effects.";
constexpr std::string_view kMusicPrompt = "Select the sound card or device to use for music.";
constexpr int kPromptRow = 6;
constexpr int kMenuTop = 9, kMenuLimit = 20, kFinalTop = 16;

// The chosen setup in its cyan box, rows 6-12. The device lines reach column
// 60, where the frame replaces their last (always blank) character.
void draw_summary_box() {
  const auto sound_row = sound_effects_menu[static_cast<size_t>(selection.sound_effects_device)];
  const auto music_row = music_menu[static_cast<size_t>(selection.music_device)];
  const std::string sound = "Sound Effects: " + std::string(sound_row);
  const std::string music = "        Music: " + std::string(music_row);
  const std::array<std::string_view, 5> lines = {"            Selected Setup", "", sound, music, ""};
  print_rows(lines, 0, static_cast<int>(lines.size()), 21, 7);
  draw_frame(19, 60, 6, 12, cyan);
}

// One pass of the three menus; true when the user chose Revise.
bool run_pass() {
  // After Revise the old summary box still stands in rows 6 to 12, as a menu clears just its own
  // rows.
  clear_rows(kPromptRow, 20);
  show_help_lines();

  print_centred(kPromptRow, kSoundEffectsPrompt);
  selection.sound_effects_device = static_cast<int16_t>(
      select_from_menu(kMenuTop, kMenuLimit, sound_effects_menu, selection.sound_effects_device));
  clear_rows(kPromptRow, kPromptRow);
  if (selection.sound_effects_device < 0) return false;

  print_centred(kPromptRow, kMusicPrompt);
  // A stored 0 is replaced by the row matching the sound device: ProAudio Spectrum, row 16,
  // proposes music row 10. Other values stay as the starting row.
  if (selection.music_device == 0)
    selection.music_device = default_music[static_cast<size_t>(selection.sound_effects_device)];
  selection.music_device =
      static_cast<int16_t>(select_from_menu(kMenuTop, kMenuLimit, music_menu, selection.music_device));
  clear_rows(kPromptRow, kPromptRow);
  if (selection.music_device < 0) return false;

  selection.printer_type = 0;
  draw_summary_box();
  switch (select_from_menu(kFinalTop, kMenuLimit, final_menu, final_save)) {
    case final_save: install_drivers_and_save(); return false;
    case final_revise: return true;
    default: return false;  // Cancel or Esc: nothing is written
  }
}

}  // namespace

void run_setup() {
  conio::hide_cursor();
  conio::textattr(kNormalAttr);
  conio::clrscr();
  conio::textcolor(white);
  print_framed_centred(3, kTitle, cyan);

  // Loaded outside the loop, so Revise starts from the choices just made, not from the file.
  load_setup();
  while (run_pass()) {
  }

  conio::show_cursor();
  conio::textattr(kNormalAttr);
  conio::clrscr();
}

}  // namespace setup
