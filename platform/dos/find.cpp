#include "platform/dos/find.h"

#include <algorithm>
#include <limits>

#include "platform/dos/drives.h"
#include "platform/dos/file.h"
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

  std::vector<detail::Entry> entries;
  if (Error le = detail::visible_entries(*drive_root(r.dos[0]), r.host, entries);
      le != Error::none)
    return Error::path_not_found;
  for (const auto& entry : entries) {
    bool directory = entry.st.directory;
    if (directory && !(attribute_mask & attr_directory)) continue;
    if (!wildcard_match(name, entry.dos)) continue;
    uint8_t attributes = attributes_of(directory, entry.st.read_only);
    uint64_t size = directory ? 0 : entry.st.size;
    data.matches_.push_back(entry.dos);
    data.sizes_.push_back(static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max())));
    data.attributes_.push_back(attributes);
  }
  return find_next(data);
}

Error find_next(FindData& data) {
  if (data.next_ >= data.matches_.size()) return Error::no_more_files;
  data.name = data.matches_[data.next_];
  data.size = data.sizes_[data.next_];
  data.attributes = data.attributes_[data.next_];
  ++data.next_;
  return Error::none;
}

}  // namespace dos
