/*
 * Keeps the shared record and guards its two untyped prompt pointers with a tag. The hand_over
 * functions set tag and pointers together, and the readers check the tag before they cast, so a
 * dialog handed another kind gets "" or null.
 */
#include "install/state.h"

#include <new>

InstallerState installer;

// Rebuilt in place, so the address of installer stays the same. dialog_result becomes 0, which is
// RESULT_OK and not RESULT_NONE.
void reset_installer_state() {
  if (installer.text_file) installer.text_file->close();
  installer.text_file.reset();
  installer.~InstallerState();
  new (&installer) InstallerState{};
}

void hand_over_texts(const char* line1, const char* line2) {
  installer.hand_over = HandOver::texts;
  // The cast only fits the shared void* field; handed_text() gives the text back as const.
  installer.prompt_text1 = const_cast<char*>(line1);
  installer.prompt_text2 = const_cast<char*>(line2);
}

void hand_over_path(char* path) {
  installer.hand_over = HandOver::path;
  installer.prompt_text1 = path;
  installer.prompt_text2 = nullptr;
}

void hand_over_selection(int16_t* selection) {
  installer.hand_over = HandOver::selection;
  installer.prompt_text1 = selection;
  installer.prompt_text2 = nullptr;
}

void end_hand_over() {
  installer.hand_over = HandOver::none;
  installer.prompt_text1 = nullptr;
  installer.prompt_text2 = nullptr;
}

const char* handed_text(int line) {
  const void* text = line == 1 ? installer.prompt_text1 : line == 2 ? installer.prompt_text2 : nullptr;
  return installer.hand_over == HandOver::texts && text != nullptr ? static_cast<const char*>(text) : "";
}

char* handed_path() {
  return installer.hand_over == HandOver::path ? static_cast<char*>(installer.prompt_text1) : nullptr;
}

int16_t* handed_selection() {
  return installer.hand_over == HandOver::selection ? static_cast<int16_t*>(installer.prompt_text1) : nullptr;
}
