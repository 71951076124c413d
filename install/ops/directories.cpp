// make_path, MD and CD: the directory strings that COPY and DECODE work from,
// and the destination directories they write into.
#include <cstring>

#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/script/codes.h"
#include "install/state.h"
#include "platform/dos/directories.h"
#include "platform/dos/drives.h"
#include "platform/dos/resolve.h"

namespace {

// The drive number that the first letter of a path names: its code minus 64.
int drive_number(const char* path) { return static_cast<unsigned char>(path[0]) - 64; }

// Makes `path` the current directory of its drive and, when `select` is set,
// makes that drive current. The string gets its trailing backslash in either
// case; false on any refusal.
bool change_to(char (&path)[kPathSize], bool select) {
  bool ok = dos::change_directory(path) == dos::Error::none;
  if (ok && select) {
    int drive = drive_number(path);
    ok = dos::select_drive(drive) == dos::Error::none && dos::current_drive() == drive;
  }
  append_field(path, kPathSize, "\\");
  return ok;
}

// `root` + `name`, less one trailing backslash, as the directory for CD:
// refused (false, `out` unchanged) when it would not fit with the backslash
// that change_to gives it back.
bool join_directory(char (&out)[kPathSize], const char* root, const char* name) {
  char joined[kPathSize];
  if (!join_path(joined, root, name)) return false;
  size_t length = std::strlen(joined);
  if (length > 0 && joined[length - 1] == '\\') joined[--length] = '\0';
  if (length + 1 > static_cast<size_t>(dos::kMaxPath)) return false;
  copy_field(out, kPathSize, joined);
  return true;
}

}  // namespace

bool make_path(const char* path) { return dos::make_path(path) == dos::Error::none; }

// MD DEST path | MD SOURCE path | MD INSTALL
uint16_t handle_md(ScriptContext* context, uint16_t code) {
  installer.error_flag = 0;
  if (code == CODE_MD_DEST) {
    // dest_dir keeps exactly what was joined, without a backslash added.
    char joined[kPathSize];
    if (!join_path(joined, installer.dest_root, context->args[0])) {
      installer.error_flag = 1;
      return 1;
    }
    copy_field(installer.dest_dir, kPathSize, joined);
    if (!make_path(installer.dest_dir)) installer.error_flag = 1;
  } else if (code == CODE_MD_INSTALL) {
    if (!make_path(installer.install_dir)) {
      installer.error_flag = 1;
      return 1;
    }
    copy_field(installer.dest_root, kPathSize, installer.install_dir);
    copy_field(installer.dest_dir, kPathSize, installer.install_dir);
    installer.dest_drive = static_cast<uint8_t>(drive_number(installer.install_dir));
  }
  // MD SOURCE only clears error_flag.
  return 1;
}

// CD DEST path | CD SOURCE path | CD INSTALL
uint16_t handle_cd(ScriptContext* context, uint16_t code) {
  installer.error_flag = 0;
  bool ok = true;
  if (code == CODE_CD_DEST) {
    // The directory of the path's drive changes, not the current drive.
    ok = join_directory(installer.dest_dir, installer.dest_root, context->args[0]) &&
         change_to(installer.dest_dir, false);
  } else if (code == CODE_CD_SOURCE) {
    ok = join_directory(installer.source_dir, installer.source_root, context->args[0]) &&
         change_to(installer.source_dir, true);
  } else if (code == CODE_CD_INSTALL) {
    ok = join_directory(installer.install_dir, installer.install_dir, "") && change_to(installer.install_dir, true);
  }
  if (!ok) installer.error_flag = 1;
  return 1;
}
