#include "platform/dos/resolve.h"

#include <algorithm>
#include <unordered_set>

#include "platform/dos/drives.h"
#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/names.h"

namespace dos {
namespace {

// How a host entry looks from its drive: missing, a link whose target lies
// outside the drive (or is missing), or there, with `st` its status (links
// followed).
enum class Seen { missing, refused, there };

// The real host path of a drive's directory, found when a link first needs it.
class RealRoot {
 public:
  explicit RealRoot(const std::string& root) : root_(root) {}
  const std::string& get() {
    if (!found_) real_ = host::real_path(root_);
    found_ = true;
    return real_;
  }

 private:
  const std::string& root_;
  std::string real_;
  bool found_ = false;
};

Seen inspect(RealRoot& real_root, const std::string& path, host::Status& st) {
  const std::optional<host::Status> own = host::link_status(path);
  if (!own) return Seen::missing;
  if (!own->link) {
    st = *own;
    return Seen::there;
  }
  std::string real = host::real_path(path);
  const std::string& root = real_root.get();
  if (real.empty() || root.empty() || !host::is_within(root, real)) return Seen::refused;
  const std::optional<host::Status> target = host::status(path);
  if (!target) return Seen::refused;
  st = *target;
  return Seen::there;
}

// Picks the host entry for one DOS name in host directory `dir`: the exact
// spelling wins, else the first in name order. Links that leave the drive
// count as missing; `refused` tells that such a link holds the name. The
// capital spelling is the first in name order of all spellings of a name, so
// only when neither it nor the exact one is there are the others looked up.
// `dir_status` is the status of `dir` when the walk down to it has just had it.
std::optional<detail::Entry> lookup(RealRoot& real_root, const std::string& dir, const host::Status* dir_status,
                                    const std::string& written, const std::string& name, bool& refused) {
  refused = false;
  auto check = [&](const std::string& host_name) -> std::optional<detail::Entry> {
    detail::Entry e{host_name, name, {}};
    Seen seen = inspect(real_root, host::join(dir, host_name), e.st);
    refused = refused || seen == Seen::refused;
    return seen == Seen::there ? std::optional<detail::Entry>(std::move(e)) : std::nullopt;
  };
  if (is_dos_name(written))
    if (auto e = check(written)) return e;
  if (written != name)
    if (auto e = check(name)) return e;
  std::vector<std::string> others;
  if (!detail::other_spellings(dir, name, others, dir_status)) return std::nullopt;
  for (const auto& n : others) {
    if (n == written) continue;
    if (auto e = check(n)) return e;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

Error visible_entries(const std::string& root, const std::string& dir, std::vector<Entry>& out) {
  out.clear();
  RealRoot real_root(root);
  std::vector<std::string> names;
  if (Error e = host::list_directory(dir, names); e != Error::none) return e;
  std::unordered_set<std::string> seen;
  for (const auto& n : names) {
    std::string dos = visible_name(n);
    if (dos.empty() || seen.count(dos)) continue;
    Entry e{n, dos, {}};
    if (inspect(real_root, host::join(dir, n), e.st) != Seen::there) continue;
    seen.insert(dos);
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.dos < b.dos; });
  return Error::none;
}

std::optional<std::string> dos_directory(const std::string& root, const std::string& path) {
  if (!host::is_within(root, path)) return std::nullopt;
  std::vector<std::string> parts;
  size_t i = root == "/" ? 1 : root.size() + 1;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string dos = visible_name(std::string_view(path).substr(i, j - i));
    if (dos.empty()) return std::nullopt;
    parts.push_back(std::move(dos));
    i = j + 1;
  }
  std::string out = join_names(parts);
  if (path_too_long(out)) return std::nullopt;
  return out;
}

}  // namespace detail

Error resolve(const std::string& path, Resolved& out, bool create) {
  out = Resolved{};
  if (path_too_long(path)) return Error::path_not_found;
  std::string_view rest;
  int number = drive_prefix(path, rest);
  if (number == 0) number = current_drive();
  const std::optional<std::string> root = drive_root(drive_letter(number));
  const std::optional<std::string> cwd = current_directory(number);
  if (!root || !cwd) return Error::invalid_drive;
  if (rest.empty()) rest = ".";  // "C:" names the drive's current directory

  // Components as written and as DOS names; `..` never climbs above the root.
  std::vector<std::string> written, names;
  if (!is_separator(rest[0]))
    for (std::string_view name : components(*cwd)) {
      names.emplace_back(name);
      written.emplace_back(name);
    }
  for (std::string_view part : components(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!names.empty()) {
        names.pop_back();
        written.pop_back();
      }
      continue;
    }
    std::string name = dos_name(part);
    if (name.empty()) return Error::path_not_found;
    names.push_back(std::move(name));
    written.emplace_back(part);
  }

  std::string dos_dir = join_names(names);
  if (path_too_long(dos_dir)) return Error::path_not_found;
  out.dos = std::string(1, drive_letter(number)) + ":" + dos_dir;

  // A drive whose directory is gone holds no path at all.
  RealRoot real_root(*root);
  if (names.empty() && real_root.get().empty()) return Error::path_not_found;
  std::string hostp = *root;
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    bool refused = false;
    auto e = lookup(real_root, hostp, out.parent ? &*out.parent : nullptr, written[i], names[i], refused);
    if (!e) {
      if (!last || (i == 0 && real_root.get().empty())) return Error::path_not_found;
      out.host = host::join(hostp, names[i]);
      if (!create) return Error::file_not_found;
      // A link that leaves the drive holds the name: nothing may be made through it.
      return refused ? Error::access_denied : Error::none;
    }
    hostp = host::join(hostp, e->host);
    if (!last && !e->st.directory) return Error::path_not_found;
    if (last) out.directory = e->st.directory;
    if (!last) out.parent = e->st;
  }
  out.host = hostp;
  out.exists = true;
  if (names.empty()) out.directory = true;
  return Error::none;
}

Error resolve_directory(const std::string& path, Resolved& out) {
  Error e = resolve(path, out);
  if (e == Error::file_not_found || (e == Error::none && !out.directory)) return Error::path_not_found;
  return e;
}

}  // namespace dos
