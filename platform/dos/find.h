// Find first / find next. The last component of the pattern may hold * and ?
// and matches as MS-DOS matches it (see wildcard_match). Attribute mask 0
// finds ordinary files, read-only ones included, and no directories; the
// directory bit in the mask adds directories. Results come in name order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/error.h"

namespace dos {

struct FindData {
  std::string name;  // DOS name of the match, as stored ("SETUP.EXE")
  // Its size (at most 4 GiB - 1, 0 for a directory) and attributes: the host
  // is asked for them when one is first wanted, not for every match.
  uint32_t size();
  uint8_t attributes();

  // search state
  std::string dir_;  // host directory searched
  std::vector<std::string> matches_, hosts_;
  std::vector<bool> directories_;
  size_t next_ = 0;
  bool looked_ = false;  // at the current match
  uint32_t size_ = 0;
  uint8_t attributes_ = 0;
};

// no_more_files when nothing matches; path_not_found / invalid_drive when the
// directory part does not resolve.
Error find_first(const std::string& pattern, uint8_t attribute_mask, FindData& data);
Error find_next(FindData& data);

}  // namespace dos
