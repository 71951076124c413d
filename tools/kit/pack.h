// Writing an archive: members compressed on several threads at once, the
// archive written in order and checked as it is written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct PackSource {
  std::filesystem::path path;
  std::string directory, name;  // as stored
};

// Writes the archive of `files`, in their order, to a new file that
// replaces `archive` only when it is whole and checked. Each member is
// compressed when that is smaller and keeps the margin of expansion in
// place, else stored. `threads` compress at once (0: one for each processor
// of the machine, up to 16); the archive's bytes do not depend on how many.
// On failure `error` names the file and the reason.
bool write_archive(const std::filesystem::path& archive, const std::vector<PackSource>& files, unsigned threads,
                   std::string& error);
