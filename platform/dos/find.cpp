/*
 * Takes a snapshot of one directory's visible entries and hands out those that match a DOS pattern
 * one at a time. find_first resets the FindData, fills parallel lists in which one index names the
 * same entry, and leaves the first result to find_next, so find_first must come first. Size and
 * attributes wait for look, so a search that only reads names asks for no entry's status.
 */
#include "platform/dos/find.h"

#include <algorithm>
#include <limits>

#include "platform/dos/drives.h"
#include "platform/dos/file.h"
#include "platform/dos/host.h"
#include "platform/dos/names.h"
#include "platform/dos/resolve.h"

namespace dos {

Error find_first(const std::string& pattern, uint8_t attribute_mask, FindData& data) {
  data = FindData{};
  if (path_too_long(pattern)) return Error::path_not_found;
  std::string_view rest;
  drive_prefix(pattern, rest);
  size_t cut = rest.find_last_of(kSeparators);
  size_t split = pattern.size() - rest.size() + (cut == std::string::npos ? 0 : cut + 1);
  std::string dir = pattern.substr(0, split);
  std::string name = pattern.substr(split);

  Resolved r;
  if (Error e = resolve_directory(dir, r); e != Error::none) return e;
  // Host files carry no volume label.
  if (attribute_mask == attr_volume) return Error::no_more_files;

  std::vector<detail::Visible> entries;
  if (Error le = detail::visible_entries(*drive_root(r.dos[0]), r.host, entries);
      le != Error::none)
    return Error::path_not_found;
  data.dir_ = r.host;
  for (auto& entry : entries) {
    if (entry.directory && !(attribute_mask & attr_directory)) continue;
    if (!wildcard_match(name, entry.dos)) continue;
    data.matches_.push_back(std::move(entry.dos));
    data.hosts_.push_back(std::move(entry.host));
    data.directories_.push_back(entry.directory);
  }
  return find_next(data);
}

Error find_next(FindData& data) {
  if (data.next_ >= data.matches_.size()) return Error::no_more_files;
  data.name = data.matches_[data.next_];
  data.looked_ = false;
  ++data.next_;
  return Error::none;
}

namespace {

// The status of the current match, taken once; an entry gone since the
// search shows as an empty file.
void look(FindData& data) {
  // next_ already points past the current match; 0 means there is none yet.
  if (data.looked_ || data.next_ == 0) return;
  data.looked_ = true;
  const size_t i = data.next_ - 1;
  const bool directory = data.directories_[i];
  const std::optional<host::Status> st = host::status(host::join(data.dir_, data.hosts_[i]));
  const uint64_t size = directory || !st ? 0 : st->size;
  // A 5 GiB file shows as 4294967295 instead of wrapping round to 1 GiB.
  data.size_ = static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  data.attributes_ = attributes_of(directory, st && st->read_only);
}

}  // namespace

uint32_t FindData::size() {
  look(*this);
  return size_;
}

uint8_t FindData::attributes() {
  look(*this);
  return attributes_;
}

}  // namespace dos
