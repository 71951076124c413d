#include "platform/dos/resolve.h"

#include <algorithm>
#include <cstring>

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

Error visible_entries(const std::string& root, const std::string& dir, std::vector<Visible>& out) {
  out.clear();
  RealRoot real_root(root);
  std::vector<host::Listed> listed;
  if (Error e = host::list_directory(dir, listed); e != Error::none) return e;
  // By DOS name, and among the spellings of one name in the host's order, so
  // that the first of them that is there stands for it.
  std::vector<Visible> all;
  all.reserve(listed.size());
  std::vector<host::Kind> kinds;
  for (auto& l : listed) {
    std::string dos = visible_name(l.name);
    if (dos.empty()) continue;
    all.push_back({std::move(l.name), std::move(dos), l.kind == host::Kind::directory});
    kinds.push_back(l.kind);
  }
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto by_name = [&](size_t a, size_t b) { return all[a].dos < all[b].dos; };
  if (!std::is_sorted(order.begin(), order.end(), by_name)) std::stable_sort(order.begin(), order.end(), by_name);
  out.reserve(all.size());
  for (size_t i : order) {
    Visible& v = all[i];
    if (!out.empty() && out.back().dos == v.dos) continue;
    if (kinds[i] == host::Kind::link || kinds[i] == host::Kind::unknown) {
      host::Status st;
      if (inspect(real_root, host::join(dir, v.host), st) != Seen::there) continue;
      v.directory = st.directory;
    }
    out.push_back(std::move(v));
  }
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

namespace {

// What a DOS path says before the host is asked: its drive's directory, and
// its names as written and as DOS names, `..` never climbing above the root.
// The views point into the path, the drive's current directory and `dos`.
// `dos` never grows past kMostRead while the names are read (the current
// directory and the path, each at most 63 characters, and a separator for
// each name).
constexpr size_t kMostRead = 2 + 2 * (kMaxPath + 1) + kMaxPath;
struct Written {
  const std::string* root = nullptr;  // the drive's host directory
  char dos[kMostRead];                // canonical DOS path, "C:\\GAMES\\FILE.TXT"
  size_t dos_size = 0;
  std::vector<std::string_view> written, names;
  bool overflow = false;  // a current directory longer than DOS allows

  std::string_view dos_path() const { return {dos, dos_size}; }
  void append(std::string_view text) {
    if (dos_size + text.size() > kMostRead) {
      overflow = true;
      return;
    }
    std::memcpy(dos + dos_size, text.data(), text.size());
    dos_size += text.size();
  }
};

// Calls `take` with each name of `path` between its separators.
template <class Take>
void for_each_name(std::string_view path, Take take) {
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (i > start) take(path.substr(start, i - start));
    start = i + 1;
  }
}

Error parse(const std::string& path, Written& out) {
  if (path_too_long(path)) return Error::path_not_found;
  std::string_view rest;
  int number = drive_prefix(path, rest);
  if (number == 0) number = current_drive();
  out.root = detail::root_of(number);
  const std::string* cwd = detail::cwd_of(number);
  if (!out.root || !cwd) return Error::invalid_drive;
  if (rest.empty()) rest = ".";  // "C:" names the drive's current directory

  const char drive[] = {drive_letter(number), ':'};
  out.append({drive, 2});
  auto& written = out.written;
  auto& names = out.names;
  // A path of 63 characters holds at most 32 names; most hold a few.
  constexpr size_t kFewNames = 8;
  written.reserve(kFewNames);
  names.reserve(kFewNames);
  auto add = [&](std::string_view as_written, std::string_view name) {
    out.append("\\");
    const size_t at = out.dos_size;
    out.append(name);
    names.push_back(out.dos_path().substr(at));
    written.push_back(as_written);
  };
  if (!is_separator(rest[0])) for_each_name(*cwd, [&](std::string_view name) { add(name, name); });
  bool valid = true;
  for_each_name(rest, [&](std::string_view part) {
    if (!valid || part == ".") return;
    if (part == "..") {
      if (!names.empty()) {
        out.dos_size = static_cast<size_t>(names.back().data() - out.dos) - 1;
        names.pop_back();
        written.pop_back();
      }
      return;
    }
    const std::string name = dos_name(part);
    valid = !name.empty();
    add(part, name);
  });
  if (!valid || out.overflow) return Error::path_not_found;
  if (names.empty()) out.append("\\");
  if (path_too_long(out.dos_path().substr(2))) return Error::path_not_found;
  return Error::none;
}

}  // namespace

Error first_choice(const std::string& path, FirstChoice& out) {
  Written w;
  if (Error e = parse(path, w); e != Error::none) return e;
  if (w.names.empty()) return Error::file_not_found;
  out.host.reserve(w.root->size() + w.dos_size);
  out.host = *w.root;
  for (size_t i = 0; i < w.names.size(); ++i) {
    const bool as_written = is_dos_name(w.written[i]);
    if (out.host.back() != '/') out.host += '/';
    out.host += as_written ? w.written[i] : w.names[i];
    out.capitals = !as_written || w.written[i] == w.names[i];
  }
  return Error::none;
}

Error resolve(const std::string& path, Resolved& out, bool create) {
  out = Resolved{};
  Written w;
  if (Error e = parse(path, w); e != Error::none) return e;
  std::vector<std::string> names(w.names.begin(), w.names.end());
  std::vector<std::string> written(w.written.begin(), w.written.end());
  out.dos = w.dos_path();
  const std::string* root = w.root;

  // A drive whose directory is gone holds no path at all. For the root
  // itself, whether it is there is all that is asked: one status, not the
  // walk of every level that its real path costs.
  RealRoot real_root(*root);
  if (names.empty() && !host::status(*root)) return Error::path_not_found;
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
