#include "install/state.h"

#include <cstring>

InstallerState installer;

void reset_installer_state() {
  if (installer.text_file) installer.text_file->close();
  installer.text_file.reset();
  installer.~InstallerState();
  new (&installer) InstallerState{};
}

void copy_field(char* field, int size, const char* text) {
  if (size <= 0) return;
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memmove(field, text, n);
  field[n] = '\0';
}

bool append_field(char* field, int size, const char* text) {
  size_t have = strnlen(field, static_cast<size_t>(size));
  size_t add = std::strlen(text);
  if (have + add + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(field + have, text, add + 1);
  return true;
}
