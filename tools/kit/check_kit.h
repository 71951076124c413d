// The kit as the installer sees it: its directory is drive A:, read through
// the DOS layer, so that names, wildcards and paths resolve as they will
// when the installer runs there. The kit does not change while it is
// checked: each answer is looked up once.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// What DECODE does with an archive.
struct ArchiveReport {
  bool found = false;
  // The members DECODE writes, below the destination root, in capitals.
  std::vector<std::string> members;
  // Why DECODE stops before the end (it sets the error flag), or empty.
  std::string stop;
  // Members written with wrong bytes, each with the reason.
  std::vector<std::string> damaged;
};

class KitDisk {
 public:
  // Maps drive A: to the host directory `dir`, and no other drive.
  explicit KitDisk(const std::string& dir);

  // For DOS paths; a path on another drive is not on the kit.
  static bool on_kit(const std::string& path);
  // The DOS path of an existing directory, as DOS spells it.
  std::optional<std::string> directory(const std::string& path);
  // A file that can be opened for reading.
  bool file(const std::string& path);
  // The ordinary files that find first / find next give for a pattern.
  const std::vector<std::string>& find(const std::string& pattern);
  // The archive at `path`, run through DECODE's checks, each compressed
  // member expanded as DECODE expands it. Read once.
  const ArchiveReport& archive(const std::string& path);

 private:
  std::map<std::string, std::optional<std::string>> directories_;
  std::map<std::string, bool> files_;
  std::map<std::string, std::vector<std::string>> finds_;
  std::map<std::string, ArchiveReport> archives_;
};
