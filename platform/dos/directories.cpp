/*
 * Carries out DOS calls on names: each path is looked up first, then DOS's own refusals are
 * applied, and only then is the host asked to act. A lookup yields a host path for the host call
 * and a DOS path whose first letter is the drive and whose text from the third character on is the
 * directory. Calls that alter entries pair the host call with a DirectoryChange, marked done only
 * on success.
 */
#include "platform/dos/directories.h"

#include <optional>

#include "platform/dos/drives.h"
#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

namespace dos {
namespace {

// Makes or removes host entry `path` with `op`, keeping the listings in step.
Error changed(const std::string& path, Error (*op)(const std::string&)) {
  detail::DirectoryChange change(path);
  Error e = op(path);
  if (e == Error::none) change.done();
  return e;
}

}  // namespace

Error change_directory(const std::string& path) {
  Resolved r;
  if (Error e = resolve_directory(path, r); e != Error::none) return e;
  // "C:\GAMES" is split into the drive number of C and "\GAMES", the form the drive table keeps.
  detail::set_current_directory(drive_number(r.dos[0]), r.dos.substr(2));
  return Error::none;
}

Error make_directory(const std::string& path) {
  Resolved r;
  Error e = resolve(path, r, true);
  if (e != Error::none) return e;
  if (r.exists) return Error::access_denied;  // DOS answers so for any name already taken
  return changed(r.host, host::make_directory);
}

// The prefix grows by one name a round: "C:\GAMES\DEMO" asks for "C:\GAMES", then "C:\GAMES\DEMO".
// An empty path makes nothing and succeeds.
Error make_path(std::string_view path, const std::function<void(const std::string&)>& made, std::string* refused) {
  std::string prefix;
  size_t at = 0;
  auto skip_separators = [&] {
    while (at < path.size() && is_separator(path[at])) ++at;
  };
  for (;;) {
    skip_separators();
    if (at == path.size()) return Error::none;
    if (!prefix.empty()) prefix += '\\';
    if (at + 1 < path.size() && path[at + 1] == ':') {
      // The backslash is added whether or not the path has one, so "C:GAMES" also starts at the
      // root.
      prefix.append(path.substr(at, 2)).append("\\");
      at += 2;
      skip_separators();
    }
    size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    prefix.append(path.substr(at, end - at));
    at = end;
    // DOS answers access denied for a name that exists already.
    const Error e = path_too_long(prefix) ? Error::path_not_found : make_directory(prefix);
    if (e == Error::none && made) made(prefix);
    if (e != Error::none && e != Error::access_denied) {
      if (refused) *refused = prefix;
      return e;
    }
  }
}

Error remove_directory(const std::string& path) {
  Resolved r;
  if (Error e = resolve_directory(path, r); e != Error::none) return e;
  std::string rest = r.dos.substr(2);
  // DOS refuses to remove a root or the current directory of its drive.
  if (rest == "\\" || current_directory(drive_number(r.dos[0])) == rest) return Error::access_denied;
  return changed(r.host, host::remove_directory);
}

Error rename_file(const std::string& from, const std::string& to) {
  Resolved a, b;
  Error e = resolve(from, a);
  if (e != Error::none) return e;
  e = resolve(to, b, true);
  // A target drive that is not mapped counts as another drive, so this test must come before the
  // general error return.
  if (e == Error::invalid_drive || (e == Error::none && a.dos[0] != b.dos[0])) return Error::not_same_device;
  if (e != Error::none) return e;
  if (b.exists) return Error::access_denied;
  // The two names may lie in different directories, so both listings have to learn of the move.
  detail::DirectoryChange from_dir(a.host), to_dir(b.host);
  e = host::rename(a.host, b.host);
  if (e == Error::none) {
    from_dir.done();
    to_dir.done();
  }
  return e;
}

Error delete_file(const std::string& path) {
  Resolved r;
  Error e = resolve(path, r);
  if (e != Error::none) return e;
  // The host decides a delete by the rights on the directory, not on the file, so the read-only
  // refusal of DOS has to be made here.
  const std::optional<host::Status> st = host::status(r.host);
  if (r.directory || !st || st->read_only) return Error::access_denied;
  return changed(r.host, host::remove_file);
}

Error free_space(int drive, uint64_t& bytes) {
  bytes = 0;
  const std::optional<std::string> root = drive_root(drive_letter(drive == 0 ? current_drive() : drive));
  if (!root) return Error::invalid_drive;
  return host::free_bytes(*root, bytes);
}

}  // namespace dos
