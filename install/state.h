// The installer state: one plain record with one program-wide instance,
// shared by the statement handlers and the dialogs. All zero or empty at start.
#pragma once

#include <cstdint>
#include <memory>

#include "install/script/fields.h"
#include "platform/dos/file.h"
#include "platform/textui/window.h"

// What prompt_text1 and prompt_text2 carry.
enum class HandOver : uint8_t { none, texts, path, selection };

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
  // Handed from a statement to the dialog it opens, for that one dialog;
  // read and written through the functions below only.
  HandOver hand_over;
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

// The hand-over to the next dialog: its two texts (PROMPT DISK, MESSAGE,
// ERROR, QUESTION), the path buffer it edits (PROMPT DESTINATION, SOURCE), or
// the list entry it selects (PROMPT LIST). The buffers belong to the
// statement; end_hand_over() drops them once the dialog has ended.
void hand_over_texts(const char* line1, const char* line2 = nullptr);
void hand_over_path(char* path);
void hand_over_selection(int16_t* selection);
void end_hand_over();

// What the dialog was handed: a text ("" when none was), the path buffer or
// the selection (null unless that is what was handed).
const char* handed_text(int line);  // 1 or 2
char* handed_path();
int16_t* handed_selection();
