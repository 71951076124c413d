// Host files for the kit tool: whole reads, and writes that land only after
// they were read back and checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// On failure `error` names the file and the reason.
bool read_file(const std::filesystem::path& path, Bytes& data, std::string& error);

// Writes `data` to a new temporary file beside `path`, reads it back, lets
// `check` judge the bytes read (an empty answer passes, else it is the
// reason), and only then renames it over `path`. No temporary file stays.
// An existing `path` that is not a regular file is left alone: an error.
bool write_checked(const std::filesystem::path& path, const Bytes& data,
                   const std::function<std::string(const Bytes&)>& check, std::string& error);
