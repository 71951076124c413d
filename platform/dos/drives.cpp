#include "platform/dos/drives.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>

#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/names.h"
#include "platform/dos/table.h"

namespace dos {
namespace {

struct Drive {
  std::string root;       // host directory as mapped (absolute, lexically normal)
  std::string cwd = "\\";  // DOS current directory, "\\" or "\\A\\B"
};

struct Table {
  std::array<std::optional<Drive>, 26> drives;
  int current = 3;  // 1 = A
  std::string program = "A:\\INSTALL";
};

Table& table() {
  static Table t;
  return t;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

Drive* drive_of(int number) {
  if (number == 0) number = table().current;
  if (number < 1 || number > 26) return nullptr;
  auto& d = table().drives[static_cast<size_t>(number - 1)];
  return d ? &*d : nullptr;
}

// "\\A\\B" from a list of DOS names.
std::string join_dos(const std::vector<std::string>& parts) {
  if (parts.empty()) return "\\";
  std::string out;
  for (const auto& p : parts) out += "\\" + p;
  return out;
}

// A path below a host root, as DOS names; nothing when some component has no
// DOS spelling or the whole is longer than DOS allows.
std::optional<std::string> dos_below(const std::string& root, const std::string& path) {
  if (!host::is_within(root, path)) return std::nullopt;
  std::vector<std::string> parts;
  size_t i = root == "/" ? 1 : root.size() + 1;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    if (!is_dos_name(comp)) return std::nullopt;
    parts.push_back(upper(comp));
    i = j + 1;
  }
  std::string out = join_dos(parts);
  if (out.size() > static_cast<size_t>(kMaxPath)) return std::nullopt;
  return out;
}

// The mapped drive whose real directory holds `real` (the longest one), or 0.
int drive_holding(const std::string& real) {
  int best = 0;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    if (!table().drives[static_cast<size_t>(i)]) continue;
    std::string root = host::real_path(table().drives[static_cast<size_t>(i)]->root);
    if (!root.empty() && host::is_within(root, real) && (best == 0 || root.size() > best_len)) {
      best = i + 1;
      best_len = root.size();
    }
  }
  return best;
}

// The program's host path from argv[0], absolute but with its last link kept.
std::string program_host_path(const char* argv0) {
  std::string a = argv0 ? argv0 : "";
  if (a.find('/') != std::string::npos) return host::absolute(a);
  if (!a.empty()) {
    if (const char* path = std::getenv("PATH")) {
      std::string p = path;
      for (size_t i = 0; i <= p.size();) {
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string dir = j > i ? p.substr(i, j - i) : ".";
        std::string cand = host::join(dir, a);
        if (::access(cand.c_str(), X_OK) == 0) return host::absolute(cand);
        i = j + 1;
      }
    }
  }
  std::string self = host::real_path("/proc/self/exe");
  return self.empty() ? host::absolute(a) : self;
}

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

Seen inspect(RealRoot& real_root, const std::string& path, struct stat& st) {
  struct stat lst {};
  if (!host::lstat_path(path, lst)) return Seen::missing;
  if (!S_ISLNK(lst.st_mode)) {
    st = lst;
    return Seen::there;
  }
  std::string real = host::real_path(path);
  const std::string& root = real_root.get();
  if (real.empty() || root.empty() || !host::is_within(root, real) || !host::stat_path(path, st)) return Seen::refused;
  return Seen::there;
}

// Picks the host entry for one DOS name in host directory `dir`: the exact
// spelling wins, else the first in name order. Links that leave the drive
// count as missing; `refused` tells that such a link holds the name. The
// capital spelling is the first in name order of all spellings of a name, so
// only when neither it nor the exact one is there are the others looked up.
std::optional<detail::Entry> lookup(RealRoot& real_root, const std::string& dir,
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
  if (!detail::other_spellings(dir, name, others)) return std::nullopt;
  for (const auto& n : others) {
    if (n == written) continue;
    if (auto e = check(n)) return e;
  }
  return std::nullopt;
}

// Makes or removes host entry `path` with `op`, keeping the listings in step.
Error changed(const std::string& path, Error (*op)(const std::string&)) {
  detail::DirectoryChange change(path);
  Error e = op(path);
  if (e == Error::none) change.done();
  return e;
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
    if (!is_dos_name(n)) continue;
    std::string dos = upper(n);
    if (seen.count(dos)) continue;
    Entry e{n, dos, {}};
    if (inspect(real_root, host::join(dir, n), e.st) != Seen::there) continue;
    seen.insert(dos);
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.dos < b.dos; });
  return Error::none;
}

char drive_prefix(const std::string& path, std::string_view& rest) {
  if (path.size() >= 2 && path[1] == ':') {
    char c = upper(path[0]);
    if (c >= 'A' && c <= 'Z') {
      rest = std::string_view(path).substr(2);
      return c;
    }
  }
  rest = path;
  return 0;
}

}  // namespace detail

void init_drives(const char* argv0) {
  Table& t = table();
  t = Table{};
  detail::forget_listings();
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string var = std::string("DOS_DRIVE_") + c;
    if (const char* v = std::getenv(var.c_str()); v && *v)
      t.drives[static_cast<size_t>(c - 'A')] = Drive{host::absolute(v)};
  }

  std::string prog = program_host_path(argv0);
  size_t slash = prog.rfind('/');
  std::string prog_dir = slash == 0 || slash == std::string::npos ? std::string(1, '/') : prog.substr(0, slash);
  std::string prog_dir_real = host::real_path(prog_dir);
  if (prog_dir_real.empty()) prog_dir_real = prog_dir;
  int prog_drive = drive_holding(prog_dir_real);
  if (prog_drive == 0) {
    for (int i = 0; i < 26 && prog_drive == 0; ++i)
      if (!t.drives[static_cast<size_t>(i)]) {
        t.drives[static_cast<size_t>(i)] = Drive{prog_dir};
        prog_drive = i + 1;
      }
  }

  std::string cwd = host::current_directory();
  if (!t.drives[2]) t.drives[2] = Drive{cwd};
  std::string cwd_real = host::real_path(cwd);
  if (cwd_real.empty()) cwd_real = cwd;
  int cur = drive_holding(cwd_real);
  t.current = cur ? cur : 3;
  if (cur) {
    Drive& d = *t.drives[static_cast<size_t>(cur - 1)];
    d.cwd = dos_below(host::real_path(d.root), cwd_real).value_or("\\");
  }

  t.program.clear();
  if (prog_drive) {
    std::string root = host::real_path(t.drives[static_cast<size_t>(prog_drive - 1)]->root);
    std::string dir = root.empty() ? "\\" : dos_below(root, prog_dir_real).value_or("\\");
    std::string name = upper(prog.substr(slash == std::string::npos ? 0 : slash + 1));
    t.program = std::string(1, static_cast<char>('A' + prog_drive - 1)) + ":" + (dir == "\\" ? "" : dir) + "\\" + name;
  }
}

void configure_drives(const std::map<char, std::string>& map, char current, const std::string& program,
                      const std::string& cwd) {
  Table& t = table();
  t = Table{};
  detail::forget_listings();
  for (const auto& [letter, dir] : map) {
    char c = upper(letter);
    if (c >= 'A' && c <= 'Z') t.drives[static_cast<size_t>(c - 'A')] = Drive{host::absolute(dir)};
  }
  t.current = upper(current) - 'A' + 1;
  t.program = program;
  if (Drive* d = drive_of(0)) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : cwd + "\\") {
      if (is_separator(c)) {
        if (!part.empty()) parts.push_back(upper(part));
        part.clear();
      } else {
        part += c;
      }
    }
    d->cwd = join_dos(parts);
  }
}

const std::string& program_path() { return table().program; }

std::optional<std::string> drive_root(char letter) {
  char c = upper(letter);
  if (c < 'A' || c > 'Z') return std::nullopt;
  Drive* d = drive_of(c - 'A' + 1);
  return d ? std::optional<std::string>(d->root) : std::nullopt;
}

int current_drive() { return table().current; }

Error select_drive(int number) {
  if (number < 1 || number > 26 || !drive_of(number)) return Error::invalid_drive;
  table().current = number;
  return Error::none;
}

std::optional<std::string> current_directory(int drive) {
  Drive* d = drive_of(drive);
  return d ? std::optional<std::string>(d->cwd) : std::nullopt;
}

Error resolve(const std::string& path, Resolved& out, bool create) {
  out = Resolved{};
  if (path.size() > static_cast<size_t>(kMaxPath)) return Error::path_not_found;
  std::string_view rest;
  char letter = detail::drive_prefix(path, rest);
  int number = letter ? letter - 'A' + 1 : table().current;
  Drive* d = drive_of(number);
  if (!d) return Error::invalid_drive;
  if (rest.empty()) rest = ".";  // "C:" names the drive's current directory

  // Components as written and as DOS names; `..` never climbs above the root.
  std::vector<std::string> written, names;
  if (!is_separator(rest[0])) {
    for (size_t i = 1; i < d->cwd.size();) {
      size_t j = d->cwd.find('\\', i);
      if (j == std::string::npos) j = d->cwd.size();
      names.push_back(d->cwd.substr(i, j - i));
      written.push_back(names.back());
      i = j + 1;
    }
  }
  std::string part;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !is_separator(rest[i])) {
      part += rest[i];
      continue;
    }
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!names.empty()) {
        names.pop_back();
        written.pop_back();
      }
    } else {
      std::string name = dos_name(part);
      if (name.empty()) return Error::path_not_found;
      names.push_back(name);
      written.push_back(part);
    }
    part.clear();
  }

  std::string dos_dir = join_dos(names);
  if (dos_dir.size() > static_cast<size_t>(kMaxPath)) return Error::path_not_found;
  out.dos = std::string(1, static_cast<char>('A' + number - 1)) + ":" + dos_dir;

  // A drive whose directory is gone holds no path at all.
  RealRoot real_root(d->root);
  if (names.empty() && real_root.get().empty()) return Error::path_not_found;
  std::string hostp = d->root;
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    bool refused = false;
    auto e = lookup(real_root, hostp, written[i], names[i], refused);
    if (!e) {
      if (!last || (i == 0 && real_root.get().empty())) return Error::path_not_found;
      out.host = host::join(hostp, names[i]);
      if (!create) return Error::file_not_found;
      // A link that leaves the drive holds the name: nothing may be made through it.
      return refused ? Error::access_denied : Error::none;
    }
    hostp = host::join(hostp, e->host);
    if (!last && !S_ISDIR(e->st.st_mode)) return Error::path_not_found;
    if (last) out.directory = S_ISDIR(e->st.st_mode);
  }
  out.host = hostp;
  out.exists = true;
  if (names.empty()) out.directory = true;
  return Error::none;
}

Error change_directory(const std::string& path) {
  Resolved r;
  Error e = resolve(path, r);
  if (e == Error::file_not_found || (e == Error::none && !r.directory)) return Error::path_not_found;
  if (e != Error::none) return e;
  drive_of(r.dos[0] - 'A' + 1)->cwd = r.dos.substr(2);
  return Error::none;
}

Error make_directory(const std::string& path) {
  Resolved r;
  Error e = resolve(path, r, true);
  if (e != Error::none) return e;
  if (r.exists) return Error::access_denied;  // DOS answers so for any name already taken
  return changed(r.host, host::make_directory);
}

Error remove_directory(const std::string& path) {
  Resolved r;
  Error e = resolve(path, r);
  if (e == Error::file_not_found || (e == Error::none && !r.directory)) return Error::path_not_found;
  if (e != Error::none) return e;
  std::string rest = r.dos.substr(2);
  // DOS refuses to remove a root or the current directory of its drive.
  if (rest == "\\" || drive_of(r.dos[0] - 'A' + 1)->cwd == rest) return Error::access_denied;
  return changed(r.host, host::remove_directory);
}

Error rename_file(const std::string& from, const std::string& to) {
  Resolved a, b;
  Error e = resolve(from, a);
  if (e != Error::none) return e;
  e = resolve(to, b, true);
  if (e == Error::invalid_drive || (e == Error::none && a.dos[0] != b.dos[0])) return Error::not_same_device;
  if (e != Error::none) return e;
  if (b.exists) return Error::access_denied;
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
  struct stat st {};
  if (r.directory || !host::stat_path(r.host, st) || host::read_only(st)) return Error::access_denied;
  return changed(r.host, host::remove_file);
}

Error free_space(int drive, uint64_t& bytes) {
  bytes = 0;
  Drive* d = drive_of(drive);
  if (!d) return Error::invalid_drive;
  return host::free_bytes(d->root, bytes);
}

}  // namespace dos
