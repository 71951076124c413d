// What the fuzz targets share: a check that stops the run with the reason,
// a sandbox directory made once per process, snapshots of host trees, and
// the count of open descriptors. Under libFuzzer a failed check is a
// finding (the input is saved); in the plain build it fails the test.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#define FUZZ_CHECK(condition, ...)                                                 \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, \
                   __LINE__);                                                      \
      std::fprintf(stderr, "  " __VA_ARGS__);                                      \
      std::fprintf(stderr, "\n");                                                  \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

namespace fuzz {

namespace fs = std::filesystem;

// Reads the bytes of a little input, from `at` on, as the target takes them.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  // Up to `n` bytes, fewer at the end.
  std::string take(size_t n) {
    n = std::min(n, size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  std::string rest() { return take(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Open descriptors of this process: every input must leave as many as it
// found. Read with getdents64 into a buffer on the stack: opendir's own
// buffer, filled by the sanitizer at every call, cost more than the count.
inline int open_fds() {
  const int dir = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  int n = 0;
  alignas(8) char buffer[4096];
  for (long got; (got = getdents64(dir, buffer, sizeof buffer)) > 0;) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      n += entry->d_name[0] != '.';
      at += entry->d_reclen;
    }
  }
  close(dir);
  return n - 1;  // the listing's own
}

// The walks below go through the host's *at calls on descriptors, a
// directory at a time, and take an entry's kind from its directory listing:
// std::filesystem stats every path from the root again, and the targets
// spent more time there than in the code they test.
namespace detail {

// Calls visit(dir, name, kind) for each entry of the directory open on `dir`
// (kind: DT_DIR, DT_LNK, DT_REG, ...); `dir` stays open.
template <typename Visit>
void each_entry(int dir, Visit&& visit) {
  alignas(8) char buffer[8192];
  lseek(dir, 0, SEEK_SET);
  for (long got; (got = getdents64(dir, buffer, sizeof buffer)) > 0;) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      unsigned char kind = entry->d_type;
      if (kind == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        kind = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      visit(dir, name, kind);
    }
  }
}

inline int open_directory(int at, const char* name) {
  return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads what is left of the file open on `fd`.
inline std::string read_all(int fd) {
  std::string out;
  char buffer[16384];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(got));
  return out;
}

// Removes everything below the directory open on `dir`; false if anything
// stayed. A listing read while its entries are removed may pass over some,
// so the directory is listed again until it shows none.
inline bool empty_directory(int dir) {
  for (int pass = 0; pass < 4; ++pass) {
    bool any = false, all = true;
    each_entry(dir, [&](int at, const char* name, unsigned char kind) {
      any = true;
      if (kind == DT_DIR) {
        const int sub = open_directory(at, name);
        if (sub < 0) {
          all = false;
          return;
        }
        all = empty_directory(sub) && all;
        close(sub);
        all = unlinkat(at, name, AT_REMOVEDIR) == 0 && all;
      } else {
        all = unlinkat(at, name, 0) == 0 && all;
      }
    });
    if (!any) return true;
    if (!all) return false;
  }
  return false;
}

}  // namespace detail

// One directory for the whole run, removed at exit. Inputs work in
// directories below it that they empty first.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "kit-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
  }
  ~Sandbox() { remove_all(root_); }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const fs::path& root() const { return root_; }
  fs::path operator/(const std::string& name) const { return root_ / name; }

  // `name` below the sandbox, made anew and empty.
  fs::path fresh(const std::string& name) const {
    const fs::path p = root_ / name;
    if (const int dir = detail::open_directory(AT_FDCWD, p.c_str()); dir >= 0) {
      const bool emptied = detail::empty_directory(dir);
      close(dir);
      if (emptied) return p;
    }
    remove_all(p);
    fs::create_directories(p);
    return p;
  }

  static void write(const fs::path& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
    close(fd);
  }
  static std::string read(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string out = detail::read_all(fd);
    close(fd);
    return out;
  }

  // Removes a tree, and if a mode that a target left stops that, again
  // after giving the owner every right.
  static void remove_all(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (!ec) return;
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
  }

 private:
  fs::path root_;
};

// A host tree as it stands: each entry below `dir` (links not followed) by
// its relative path, with its kind, its permission bits and, for a file, its
// bytes, for a link, its target.
using Tree = std::map<std::string, std::string>;

namespace detail {

inline void snapshot(int dir, const std::string& prefix, Tree& tree) {
  each_entry(dir, [&](int at, const char* name, unsigned char kind) {
    const std::string rel = prefix + name;
    if (kind == DT_LNK) {
      char target[4096];
      const ssize_t n = readlinkat(at, name, target, sizeof target);
      tree[rel] = "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
      return;
    }
    // The mode from the descriptor that the contents are read through; an
    // entry that cannot be opened is stated with its mode alone.
    const int fd = kind == DT_DIR ? open_directory(at, name)
                                  : openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 ? fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 : fstat(fd, &st) != 0) st.st_mode = 0;
    const std::string perms = std::to_string(st.st_mode & 07777);
    if (kind == DT_DIR) {
      tree[rel] = "dir " + perms;
      if (fd >= 0) snapshot(fd, rel + "/", tree);
    } else {
      tree[rel] = "file " + perms + " " + (fd >= 0 ? read_all(fd) : std::string());
    }
    if (fd >= 0) close(fd);
  });
}

// The entries below `dir`, at any depth, that `counts` takes by their kind.
inline size_t count_below(int dir, bool (*counts)(unsigned char kind)) {
  size_t n = 0;
  each_entry(dir, [&](int at, const char* name, unsigned char kind) {
    n += counts(kind);
    if (kind != DT_DIR) return;
    if (const int sub = open_directory(at, name); sub >= 0) {
      n += count_below(sub, counts);
      close(sub);
    }
  });
  return n;
}

inline size_t count_below(const fs::path& dir, bool (*counts)(unsigned char kind)) {
  size_t n = 0;
  if (const int fd = open_directory(AT_FDCWD, dir.c_str()); fd >= 0) {
    n = count_below(fd, counts);
    close(fd);
  }
  return n;
}

}  // namespace detail

inline Tree snapshot(const fs::path& dir) {
  Tree tree;
  if (const int fd = detail::open_directory(AT_FDCWD, dir.c_str()); fd >= 0) {
    detail::snapshot(fd, "", tree);
    close(fd);
  }
  return tree;
}

// Brings `dir`, which `tree` shows as it stands, back to `kept` by removing
// every entry that `kept` lacks or holds otherwise: cheaper than making the
// directory anew when most of it is what was planted there. False when that
// cannot be done (an entry of `kept` is missing or changed, or a removal
// failed); the caller then makes it anew. The paths of `tree` pass through
// no link (a snapshot does not follow them), and a link is removed itself.
inline bool restore(const fs::path& dir, const Tree& tree, const Tree& kept) {
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {  // children before their directory
    const auto& [rel, what] = *it;
    if (const auto k = kept.find(rel); k != kept.end() && k->second == what) continue;
    const bool is_dir = what.rfind("dir ", 0) == 0;
    if (unlinkat(AT_FDCWD, (dir / rel).c_str(), is_dir ? AT_REMOVEDIR : 0) != 0) return false;
  }
  for (const auto& [rel, what] : kept) {
    const auto t = tree.find(rel);
    if (t == tree.end() || t->second != what) return false;
  }
  return true;
}

// The entries of `tree` that are links.
inline size_t links_in(const Tree& tree) {
  size_t n = 0;
  for (const auto& [path, what] : tree) n += what.rfind("link ", 0) == 0;
  return n;
}

// The links below `dir`, without reading any file.
inline size_t links_below(const fs::path& dir) {
  return detail::count_below(dir, [](unsigned char kind) { return kind == DT_LNK; });
}

// Every entry below `dir`, at any depth.
inline size_t entries_below(const fs::path& dir) {
  return detail::count_below(dir, [](unsigned char) { return true; });
}

// The entries of `dir` itself.
inline size_t entries_in(const fs::path& dir) {
  size_t n = 0;
  if (const int fd = detail::open_directory(AT_FDCWD, dir.c_str()); fd >= 0) {
    detail::each_entry(fd, [&](int, const char*, unsigned char) { ++n; });
    close(fd);
  }
  return n;
}

// Total bytes of the files of `tree`.
inline uint64_t file_bytes(const Tree& tree) {
  uint64_t n = 0;
  for (const auto& [path, what] : tree)
    if (what.rfind("file ", 0) == 0) n += what.size() - what.find(' ', 5) - 1;
  return n;
}

}  // namespace fuzz
