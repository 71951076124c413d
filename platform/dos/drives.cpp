#include "platform/dos/drives.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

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

Drive* drive_of(int number) {
  if (number == 0) number = table().current;
  if (number < 1 || number > 26) return nullptr;
  auto& d = table().drives[static_cast<size_t>(number - 1)];
  return d ? &*d : nullptr;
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

}  // namespace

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
    d.cwd = detail::dos_directory(host::real_path(d.root), cwd_real).value_or("\\");
  }

  t.program.clear();
  if (prog_drive) {
    std::string root = host::real_path(t.drives[static_cast<size_t>(prog_drive - 1)]->root);
    std::string dir = root.empty() ? "\\" : detail::dos_directory(root, prog_dir_real).value_or("\\");
    std::string name = upper(prog.substr(slash == std::string::npos ? 0 : slash + 1));
    t.program = std::string(1, drive_letter(prog_drive)) + ":" + (dir == "\\" ? "" : dir) + "\\" + name;
  }
}

void configure_drives(const std::map<char, std::string>& map, char current, const std::string& program,
                      const std::string& cwd) {
  Table& t = table();
  t = Table{};
  detail::forget_listings();
  for (const auto& [letter, dir] : map)
    if (int number = drive_number(letter)) t.drives[static_cast<size_t>(number - 1)] = Drive{host::absolute(dir)};
  t.current = drive_number(current);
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
    d->cwd = join_names(parts);
  }
}

const std::string& program_path() { return table().program; }

std::optional<std::string> drive_root(char letter) {
  int number = drive_number(letter);
  Drive* d = number ? drive_of(number) : nullptr;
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

namespace detail {

void set_current_directory(int number, const std::string& dir) {
  if (Drive* d = drive_of(number)) d->cwd = dir;
}

}  // namespace detail

}  // namespace dos
