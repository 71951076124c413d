#include "platform/dos/listing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/dos/host.h"
#include "platform/dos/names.h"

namespace dos::detail {
namespace {

// Listings of this many directories are kept; the one used longest ago goes.
constexpr size_t kKept = 16;

struct Listing {
  std::string dir;
  Stamp stamp;
  // DOS name -> its spellings other than capitals, in name order.
  std::unordered_map<std::string, std::vector<std::string>> others;
  uint64_t used = 0;
};

struct Cache {
  std::vector<Listing> listings;
  uint64_t clock = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

Stamp stamp_of(const host::Status& st) { return {st.device, st.inode, st.size, st.modified, st.changed, true}; }

Stamp stamp_of(const std::string& dir) {
  const std::optional<host::Status> st = host::status(dir);
  if (!st) return {};
  return stamp_of(*st);
}

bool same(const Stamp& a, const Stamp& b) {
  return a.valid && b.valid && a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime == b.mtime &&
         a.ctime == b.ctime;
}

// A host name DOS sees that is not spelled in capitals: its DOS name, else empty.
std::string other_spelling(const std::string& host_name) {
  std::string dos = visible_name(host_name);
  return dos == host_name ? std::string{} : dos;
}

Listing* find(const std::string& dir) {
  auto& all = cache().listings;
  auto it = std::find_if(all.begin(), all.end(), [&](const Listing& l) { return l.dir == dir; });
  return it == all.end() ? nullptr : &*it;
}

void drop(Listing* l) {
  auto& all = cache().listings;
  all.erase(all.begin() + (l - all.data()));
}

// Reads `dir` into a listing: the stamp first, so that a change made while
// the names are read leaves a stamp that no longer matches.
bool read(const std::string& dir, Listing& l) {
  l.stamp = stamp_of(dir);
  std::vector<std::string> names;
  if (!l.stamp.valid || host::list_directory(dir, names) != Error::none) return false;
  l.others.clear();
  for (auto& n : names)  // in name order already
    if (std::string dos = other_spelling(n); !dos.empty()) l.others[dos].push_back(std::move(n));
  return true;
}

}  // namespace

bool other_spellings(const std::string& dir, const std::string& name, std::vector<std::string>& out,
                     const host::Status* seen) {
  out.clear();
  Listing* l = find(dir);
  if (!l || !same(l->stamp, seen ? stamp_of(*seen) : stamp_of(dir))) {
    if (!l) {
      auto& all = cache().listings;
      if (all.size() == kKept)
        drop(&*std::min_element(all.begin(), all.end(),
                                [](const Listing& a, const Listing& b) { return a.used < b.used; }));
      all.push_back(Listing{dir, {}, {}, 0});
      l = &all.back();
    }
    if (!read(dir, *l)) {
      drop(l);
      return false;
    }
  }
  l->used = ++cache().clock;
  if (auto it = l->others.find(name); it != l->others.end()) out = it->second;
  return true;
}

DirectoryChange::DirectoryChange(const std::string& path, const host::Status* seen)
    : dir_(host::parent(path)), name_(host::base_name(path)) {
  if (find(dir_)) before_ = seen ? stamp_of(*seen) : stamp_of(dir_);
}

void DirectoryChange::done() const {
  Listing* l = find(dir_);
  if (!l) return;
  // A listing that was out of date before the change stays so: it is read
  // again when next needed.
  if (!same(l->stamp, before_)) return drop(l);
  l->stamp = stamp_of(dir_);
  if (!l->stamp.valid) return drop(l);
  // The name is gone or was made; made names are in capitals, never kept.
  if (std::string dos = other_spelling(name_); !dos.empty()) {
    auto it = l->others.find(dos);
    if (it == l->others.end()) return;
    std::erase(it->second, name_);
    if (it->second.empty()) l->others.erase(it);
  }
}

void forget_listings() { cache().listings.clear(); }

}  // namespace dos::detail
