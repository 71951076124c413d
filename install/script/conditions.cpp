// IF: the conditions, then the block in braces run or skipped. There is no
// ELSE.
#include <cstdint>

#include "install/script/blocks.h"
#include "install/script/codes.h"
#include "install/script/read_position.h"
#include "install/script/statements.h"
#include "install/state.h"
#include "platform/dos/directories.h"
#include "platform/dos/file.h"

namespace {

// The directory text and the name, joined as they stand (the directory
// carries its own backslash). Opened for reading only, so a read-only file
// is there. A joined path too long for a path field names no file DOS has.
bool file_present(const char* dir, const char* name) {
  char path[kPathSize];
  copy_field(path, kPathSize, dir);
  return append_field(path, kPathSize, name) && dos::Stream::open(path, "rb") != nullptr;
}

// dest_drive holds a drive number after MD INSTALL (0 the current drive),
// a letter code after PROMPT DESTINATION, 255 for a path without a drive.
int dos_drive_number(uint8_t dest_drive) {
  if (dest_drive <= 26) return dest_drive;
  if (dest_drive >= 'A' && dest_drive <= 'Z') return dest_drive - 'A' + 1;
  if (dest_drive >= 'a' && dest_drive <= 'z') return dest_drive - 'a' + 1;
  if (dest_drive == 255) return 0;
  return -1;
}

// Free kilobytes as a 64-bit count, so a large disk does not wrap round.
bool enough_free_space(uint16_t kilobytes) {
  const int drive = dos_drive_number(installer.dest_drive);
  uint64_t bytes = 0;
  if (drive < 0 || dos::free_space(drive, bytes) != dos::Error::none) return false;
  return bytes / 1024 >= kilobytes;
}

bool condition(const ScriptContext* context, uint16_t code) {
  const char* name = context->args[0];
  switch (code) {
    case CODE_IF_ERROR: return installer.error_flag != 0;
    case CODE_IF_OK: return installer.dialog_result == RESULT_OK;
    case CODE_IF_CANCEL: return installer.dialog_result == RESULT_CANCEL;
    case CODE_IF_BACKUP: return installer.dialog_result == RESULT_BACKUP;
    case CODE_IF_SOURCE_EXISTS: return file_present(installer.source_dir, name);
    case CODE_IF_SOURCE_ABSENT: return !file_present(installer.source_dir, name);
    case CODE_IF_DEST_EXISTS: return file_present(installer.dest_dir, name);
    case CODE_IF_DEST_ABSENT: return !file_present(installer.dest_dir, name);
    case CODE_IF_SOURCE_DRIVE: return installer.source_drive == static_cast<uint8_t>(context->numbers[0]);
    case CODE_IF_DEST_DRIVE: return installer.dest_drive == static_cast<uint8_t>(context->numbers[0]);
    case CODE_IF_SELECT: {
      const int slot = context->numbers[0];
      return slot >= 0 && slot < kSelectionSlots && context->selections[slot] == context->numbers[1];
    }
    case CODE_IF_DEST_FREE: return enough_free_space(static_cast<uint16_t>(context->numbers[0]));
    default: return false;
  }
}

}  // namespace

// IF condition [arguments] { statements }
uint16_t handle_if(ScriptContext* context, uint16_t code) {
  set_advance(context, block_advance(context, condition(context, code)));
  return 1;
}
