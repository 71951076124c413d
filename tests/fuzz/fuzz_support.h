// What the fuzz targets share: a check that stops the run with the reason,
// a sandbox directory made once per process, snapshots of host trees, and
// the count of open descriptors. Under libFuzzer a failed check is a
// finding (the input is saved); in the plain build it fails the test.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// found.
inline int open_fds() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n - 1;  // the listing's own
}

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
    remove_all(p);
    fs::create_directories(p);
    return p;
  }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

inline Tree snapshot(const fs::path& dir) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    // By the path's text: fs::relative would resolve every level on the way.
    const std::string rel = it->path().string().substr(dir.string().size() + 1);
    const auto perms = std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_symlink(st))
      tree[rel] = "link " + fs::read_symlink(it->path(), ec).string();
    else if (fs::is_directory(st))
      tree[rel] = "dir " + perms;
    else
      tree[rel] = "file " + perms + " " + Sandbox::read(it->path());
  }
  return tree;
}

// The entries of `tree` that are links.
inline size_t links_in(const Tree& tree) {
  size_t n = 0;
  for (const auto& [path, what] : tree) n += what.rfind("link ", 0) == 0;
  return n;
}

// The links below `dir`, without reading any file.
inline size_t links_below(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    n += it->is_symlink(ec);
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
