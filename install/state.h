// The installer state: one plain record with one program-wide instance,
// shared by the statement handlers and the dialogs. All zero or empty at start.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dos/file.h"
#include "platform/textui/window.h"

constexpr int kPathSize = 64;   // 63 characters and the NUL
constexpr int kLineSize = 80;   // tokens, arguments, dialog lines
constexpr int kListEntries = 40;
constexpr int kListHeadings = 4;

// dialog_result values.
constexpr int16_t RESULT_NONE = -1;
constexpr int16_t RESULT_OK = 0;
constexpr int16_t RESULT_CANCEL = 1;
constexpr int16_t RESULT_BACKUP = 2;

struct InstallerState {
  char source_root[kPathSize];
  char source_dir[kPathSize];
  char install_dir[kPathSize];
  char dest_root[kPathSize];
  char dest_dir[kPathSize];
  uint8_t source_drive;
  uint8_t dest_drive;
  uint16_t error_flag;
  int16_t dialog_result;
  tui::Window app_window;
  tui::Window copy_info_window;
  // Handed from a statement to the dialog it opens, for one dialog: texts,
  // a path buffer that the dialog edits, or the selected list entry.
  void* prompt_text1;
  void* prompt_text2;
  char disk_name[kLineSize];
  char list_entries[kListEntries][kLineSize];
  char list_headings[kListHeadings][kLineSize];
  std::unique_ptr<dos::Stream> text_file;
};

extern InstallerState installer;

// Back to the state at start (tests; closes an open text file).
void reset_installer_state();

// Copies `text` into a fixed field of `size` bytes, cut to fit, NUL-terminated.
void copy_field(char* field, int size, const char* text);
// Appends `text` to a fixed field; false (field unchanged) when it does not fit.
bool append_field(char* field, int size, const char* text);
