// What this layer remembers of host directories, so that a name lookup does
// not read the whole directory each time. A lookup asks the host for the
// exact and the capital spelling of a name first; the capital spelling comes
// first in name order among all spellings of a name, so a listing is needed
// only for the others, and only those are kept. A kept listing is trusted
// while the directory's stamp (identity, size, change times to the
// nanosecond) is the one it was read at, and this layer's own creates,
// renames and deletes bring it up to date. On a host whose file times are
// coarse, another program's change in the same clock tick as this layer's
// last look can go unseen until the directory changes again; as the exact
// and capital spellings are always asked for, only a name in other letters
// can be missed so. Internal to platform/dos.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/host.h"

namespace dos::detail {

// Identity, size and change times of a host directory: while they stay the
// same, so do its names. `valid` is false when it could not be read.
struct Stamp {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t size = 0;
  host::Time mtime;
  host::Time ctime;
  bool valid = false;
};

// The names in host directory `dir` that spell the DOS name `name` (capitals)
// in other than capitals, in name order; false when `dir` cannot be listed.
// `seen` is the status of `dir` when the caller has just had it from the
// host, which then is not asked again.
bool other_spellings(const std::string& dir, const std::string& name, std::vector<std::string>& out,
                     const host::Status* seen = nullptr);

// A change this layer makes to the host entry `path`, made or removed: built
// before the change (it stamps the directory), and told when the change is
// done, so that a kept listing of the directory stays trusted. A change that
// failed is not told.
class DirectoryChange {
 public:
  // `seen` as for other_spellings: the status of the directory, just had.
  explicit DirectoryChange(const std::string& path, const host::Status* seen = nullptr);
  void done() const;

 private:
  std::string dir_;
  std::string name_;
  Stamp before_;
};

// Drops every kept listing.
void forget_listings();

}  // namespace dos::detail
