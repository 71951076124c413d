// RENAME: renames an installed file within the destination directory.
#include "install/log.h"
#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/state.h"
#include "platform/dos/directories.h"

// RENAME old_name new_name
uint16_t handle_rename(ScriptContext* context, uint16_t) {
  // The outcome is neither checked nor reported, and error_flag is left alone;
  // a new name in another directory of the drive moves the file there.
  char from[kPathSize];
  char to[kPathSize];
  if (join_path(from, installer.dest_dir, context->args[0]) && join_path(to, installer.dest_dir, context->args[1])) {
    const dos::Error e = dos::rename_file(from, to);
    if (e == dos::Error::none)
      log_file_renamed(from, to);
    else
      log_rename_failed(from, to, e);
  }
  return 1;
}
