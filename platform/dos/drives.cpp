/*
 * Keeps one table that ties drive letters to host directories, with a DOS current directory for
 * each, the current drive and the program's DOS path. init_drives and configure_drives replace the
 * table whole and drop the cached listings, so one of them has to run before paths are looked up;
 * until then no drive is mapped. Later calls read the table or change only the current drive or a
 * current directory. Lookups by number go through drive_of, where 0 stands for the current drive.
 */
#include "platform/dos/drives.h"

#include <array>
#include <vector>

#include "platform/dos/host.h"
#include "platform/dos/listing.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

namespace dos {
namespace {

// The drive that stands for the host current directory unless mapped.
constexpr int kDriveC = drive_number('C');

struct Drive {
  std::string root;       // host directory as mapped (absolute, lexically normal)
  std::string cwd = "\\";  // DOS current directory, "\\" or "\\A\\B"
};

struct Table {
  std::array<std::optional<Drive>, kDriveCount> drives;
  int current = kDriveC;
  std::string program = "A:\\INSTALL";
};

Table& table() {
  static Table t;
  return t;
}

// The table's place for drive `number` (1 = A), mapped or not.
std::optional<Drive>& slot(int number) { return table().drives[static_cast<size_t>(number - 1)]; }

// The letter test has to come before slot(), which indexes the array unchecked. The pointer leads
// into the table and is good only until the table is rebuilt.
Drive* drive_of(int number) {
  if (number == 0) number = table().current;
  if (!drive_letter(number)) return nullptr;
  auto& d = slot(number);
  return d ? &*d : nullptr;
}

// The real path of `path`, or `path` itself when the host cannot tell it.
std::string real_or_given(const std::string& path) {
  std::string real = host::real_path(path);
  return real.empty() ? path : real;
}

// The mapped drive whose real directory holds `real` (the longest one), or 0.
int drive_holding(const std::string& real) {
  int best = 0;
  size_t best_len = 0;
  for (int number = 1; number <= kDriveCount; ++number) {
    if (!slot(number)) continue;
    std::string root = host::real_path(slot(number)->root);
    // With C: on /home/u and D: on /home/u/games, /home/u/games/demo lies in both; D: wins, as its
    // root has 13 characters against 7. An equal length does not replace the earlier letter.
    if (!root.empty() && host::is_within(root, real) && (best == 0 || root.size() > best_len)) {
      best = number;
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
    if (const std::optional<std::string> path = host::environment("PATH")) {
      const std::string& p = *path;
      // The bound includes the end of the string, so that a trailing colon still yields its empty
      // entry, which like other empty entries means the directory ".".
      for (size_t i = 0; i <= p.size();) {
        size_t j = p.find(':', i);
        if (j == std::string::npos) j = p.size();
        std::string dir = j > i ? p.substr(i, j - i) : ".";
        std::string cand = host::join(dir, a);
        if (host::executable(cand)) return host::absolute(cand);
        i = j + 1;
      }
    }
  }
  // Reached when the name has no slash and the search found nothing; the host then tells which
  // file is running.
  std::string self = host::real_path("/proc/self/exe");
  return self.empty() ? host::absolute(a) : self;
}

}  // namespace

void init_drives(const char* argv0) {
  Table& t = table();
  t = Table{};
  detail::forget_listings();
  for (int number = 1; number <= kDriveCount; ++number) {
    const std::optional<std::string> dir = host::environment(std::string("DOS_DRIVE_") + drive_letter(number));
    if (dir && !dir->empty()) slot(number) = Drive{host::absolute(*dir)};
  }

  std::string prog = program_host_path(argv0);
  std::string prog_dir = host::parent(prog);
  std::string prog_dir_real = real_or_given(prog_dir);
  int prog_drive = drive_holding(prog_dir_real);
  // If every letter is mapped already, the loop finds no place, prog_drive stays 0 and the program
  // path is left empty.
  for (int number = 1; number <= kDriveCount && prog_drive == 0; ++number)
    if (!slot(number)) {
      slot(number) = Drive{prog_dir};
      prog_drive = number;
    }

  std::string cwd = host::current_directory();
  // This has to follow the choice of the program's drive: with A and B mapped and C free, the
  // program takes C, and C then does not become the host current directory.
  if (!slot(kDriveC)) slot(kDriveC) = Drive{cwd};
  std::string cwd_real = real_or_given(cwd);
  int cur = drive_holding(cwd_real);
  t.current = cur ? cur : kDriveC;
  if (cur) {
    Drive& d = *slot(cur);
    // Both sides are real paths, so a link in the mapping or in the current directory does not
    // spoil the comparison.
    d.cwd = detail::dos_directory(host::real_path(d.root), cwd_real).value_or("\\");
  }

  t.program.clear();
  if (prog_drive) {
    std::string root = host::real_path(slot(prog_drive)->root);
    std::string dir = root.empty() ? "\\" : detail::dos_directory(root, prog_dir_real).value_or("\\");
    std::string name = upper(host::base_name(prog));
    // The root is left out because the next backslash supplies it: "\" gives "A:\INSTALL", while
    // "\TOOLS" gives "A:\TOOLS\INSTALL".
    t.program = std::string(1, drive_letter(prog_drive)) + ":" + (dir == "\\" ? "" : dir) + "\\" + name;
  }
}

void configure_drives(const std::map<char, std::string>& map, char current, const std::string& program,
                      const std::string& cwd) {
  Table& t = table();
  t = Table{};
  detail::forget_listings();
  for (const auto& [letter, dir] : map)
    if (int number = drive_number(letter)) slot(number) = Drive{host::absolute(dir)};
  t.current = drive_number(current);
  t.program = program;
  // When `current` names a drive that is not in the map, `cwd` is ignored.
  if (Drive* d = drive_of(0)) {
    std::vector<std::string> names;
    for (std::string_view name : components(cwd)) names.push_back(upper(name));
    d->cwd = join_names(names);
  }
}

const std::string& program_path() { return table().program; }

std::optional<std::string> drive_root(char letter) {
  int number = drive_number(letter);
  // A character that is no drive letter gives 0, which drive_of would take for the current drive,
  // so it is stopped here.
  Drive* d = number ? drive_of(number) : nullptr;
  return d ? std::optional<std::string>(d->root) : std::nullopt;
}

int current_drive() { return table().current; }

Error select_drive(int number) {
  // 0, which stands for the current drive in the other calls, selects none.
  if (number == 0 || !drive_of(number)) return Error::invalid_drive;
  table().current = number;
  return Error::none;
}

std::optional<std::string> current_directory(int drive) {
  Drive* d = drive_of(drive);
  return d ? std::optional<std::string>(d->cwd) : std::nullopt;
}

namespace detail {

void set_current_directory(int number, const std::string& dir) {
  // A drive that is not mapped is passed over without an error.
  if (Drive* d = drive_of(number)) d->cwd = dir;
}

const std::string* root_of(int number) {
  const Drive* d = drive_of(number);
  return d ? &d->root : nullptr;
}

const std::string* cwd_of(int number) {
  const Drive* d = drive_of(number);
  return d ? &d->cwd : nullptr;
}

}  // namespace detail

}  // namespace dos
