// make_path, MD and CD: the directory strings that COPY and DECODE work from,
// and the destination directories they write into.
#include <cstring>
#include <string>

#include "install/log.h"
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

bool make_path(const char* path, std::string* why) {
  std::string refused;
  const dos::Error e =
      dos::make_path(path, [](const std::string& level) { log_directory_made(level.c_str()); }, &refused);
  if (e == dos::Error::none) return true;
  if (why != nullptr)
    *why = dos::path_too_long(refused) ? std::string("the path ") + path + " is too long"
                                       : "cannot make directory " + refused + " " + because(e);
  return false;
}

// MD DEST path | MD SOURCE path | MD INSTALL
uint16_t handle_md(ScriptContext* context, uint16_t code) {
  installer.error_flag = 0;
  std::string why;
  if (code == CODE_MD_DEST) {
    // dest_dir keeps exactly what was joined, without a backslash added.
    char joined[kPathSize];
    if (!join_path(joined, installer.dest_root, context->args[0])) {
      set_error(std::string("the path of ") + context->args[0] + " in " + installer.dest_root + " is too long");
      return 1;
    }
    copy_field(installer.dest_dir, kPathSize, joined);
    if (!make_path(installer.dest_dir, &why)) set_error(why);
  } else if (code == CODE_MD_INSTALL) {
    if (!make_path(installer.install_dir, &why)) {
      set_error(why);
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
  std::string target;  // for the log
  if (code == CODE_CD_DEST) {
    // The directory of the path's drive changes, not the current drive.
    target = std::string(installer.dest_root) + context->args[0];
    ok = join_directory(installer.dest_dir, installer.dest_root, context->args[0]) &&
         change_to(installer.dest_dir, false);
  } else if (code == CODE_CD_SOURCE) {
    target = std::string(installer.source_root) + context->args[0];
    ok = join_directory(installer.source_dir, installer.source_root, context->args[0]) &&
         change_to(installer.source_dir, true);
  } else if (code == CODE_CD_INSTALL) {
    target = installer.install_dir;
    ok = join_directory(installer.install_dir, installer.install_dir, "") && change_to(installer.install_dir, true);
  }
  if (!ok) set_error("cannot change to " + target);
  return 1;
}
