/*
 * Turns a failed load into a one-line reason. Faults the loader has already settled are worded
 * from the failure alone; a file that could not be opened is diagnosed by resolving the name again
 * and testing from the outside in: host path, drive, spelling, root directory, directory, file.
 * The order matters, since each answer takes for granted that the earlier causes are ruled out.
 */
#include "install/load_report.h"

#include <filesystem>
#include <optional>

#include "install/script/load_script.h"
#include "platform/dos/drives.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

namespace {

namespace fs = std::filesystem;

// An unmapped drive leaves the parentheses empty instead of failing, which the host path message
// relies on: it names the current drive before any test that the drive is mapped.
std::string on_drive(char letter) {
  const std::optional<std::string> root = dos::drive_root(letter);
  return std::string(" on drive ") + letter + ": (" + root.value_or("") + ")";
}

// Where a script of this name is, as DOS spells it: its path below the
// root of its drive, with the drive's letter.
struct Place {
  char drive = 0;
  std::string shown;
};

// With a resolved path of A:\KIT\X.S the drive is A and the shown name KIT\X.S. When resolve()
// spelled no path, the name as given stands in, in capitals and with any drive prefix left on, and
// a name without a prefix counts as on the current drive.
Place place_of(const std::string& name, const dos::Resolved& resolved) {
  Place p;
  if (resolved.dos.size() >= 2 && resolved.dos[1] == ':') {
    p.drive = resolved.dos[0];
    p.shown = resolved.dos.substr(2);
    if (!p.shown.empty() && p.shown[0] == '\\') p.shown.erase(0, 1);
  } else {
    std::string_view rest;
    p.drive = dos::drive_letter(dos::drive_prefix(name, rest));
    if (p.drive == 0) p.drive = dos::drive_letter(dos::current_drive());
    p.shown = dos::upper(name);
  }
  return p;
}

// 65535 as 65,535.
std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an inserted comma never shifts a place still to come: 1234567 becomes
  // 1234,567 at 4, then 1,234,567 at 1.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string over_limit(uint64_t size) {
  return grouped(size) + " bytes, more than the " + grouped(kMaxScriptLength) + " a script may hold";
}

}  // namespace

std::string load_report(const std::string& name, const LoadFailure& failure) {
  dos::Resolved resolved;
  // This lookup repeats the one of the load, so the current drive and directory must not have
  // changed since, or the reason could be wrong.
  const dos::Error found = dos::resolve(name, resolved);
  const Place place = place_of(name, resolved);
  const std::string& shown = place.shown;

  switch (failure.fault) {
    case LoadFault::none: return shown + ": loaded";
    case LoadFault::too_long:
      // A size of 0 means that the length is not known, so no figure is given.
      return shown + ": " + (failure.size ? over_limit(failure.size) : "more bytes than a script may hold");
    case LoadFault::expands_too_long: return shown + ": expands to " + over_limit(failure.size);
    case LoadFault::damaged: return shown + ": a damaged LZSS file (its stream does not give the size it announces)";
    case LoadFault::no_memory: return shown + ": not enough memory";
    case LoadFault::not_read_whole: return shown + ": read error (" + dos::error_text(failure.error) + ")";
    case LoadFault::cannot_open: break;
  }

  // A name that holds a slash and names a host file was meant as a host path.
  std::error_code ec;
  // The error_code overload answers false where the lookup fails, instead of throwing out of an
  // error report.
  if (name.find('/') != std::string::npos && fs::is_regular_file(name, ec))
    return name + ": a host path; the installer takes a DOS path, looked for" +
           on_drive(dos::drive_letter(dos::current_drive()));
  // Also asks for the root itself, because the code below dereferences drive_root() without
  // another test.
  if (found == dos::Error::invalid_drive || !dos::drive_root(place.drive))
    return shown + ": drive " + place.drive + ": is not mapped to a host directory (DOS_DRIVE_" + place.drive + ")";
  // resolve() refuses a name DOS cannot store and a path over 63 characters,
  // also one that only the current directory makes too long, before it
  // spells the path.
  if (found == dos::Error::path_not_found && resolved.dos.empty()) {
    std::string_view rest;
    dos::drive_prefix(name, rest);
    // The first component that DOS has no name for is to blame; if all of them pass, length is the
    // reason left. The drive prefix is split off first so that it is not judged as a component.
    for (std::string_view part : dos::components(rest))
      if (part != "." && part != ".." && dos::dos_name(part).empty()) return shown + ": not a DOS name";
    return shown + ": longer than the " + std::to_string(dos::kMaxPath) + " characters of a DOS path";
  }
  const std::string root = *dos::drive_root(place.drive);
  // Must precede the directory test: below a root that does not exist, a missing directory would
  // get the blame.
  if (!fs::is_directory(root, ec)) return shown + ": drive " + place.drive + ": is " + root + ", which does not exist";
  if (found == dos::Error::path_not_found) return shown + ": no such directory" + on_drive(place.drive);
  if (found == dos::Error::none && resolved.directory) return shown + ": a directory" + on_drive(place.drive);
  if (failure.error == dos::Error::file_not_found || found == dos::Error::file_not_found)
    return shown + ": not found" + on_drive(place.drive);
  // What remains, such as a refused access, is told by the error of the load itself, not by that
  // of the second lookup.
  return shown + ": " + dos::error_text(failure.error) + on_drive(place.drive);
}
