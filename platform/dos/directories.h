// Directories and the calls on names in them: make, change and remove a
// directory, rename and delete a file, and the free space of a drive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/error.h"

namespace dos {

// Changes the current directory of the path's drive (not the current drive).
Error change_directory(const std::string& path);
Error make_directory(const std::string& path);
Error remove_directory(const std::string& path);

// Makes every directory along `path`, outermost first; a level that exists
// already is no error. A leading separator is dropped, so that without a
// drive the levels start at the current directory; a drive goes with the
// name after it ("C:\\GAMES" first, never the bare drive). `made` is told
// each level made. The first refusal that is not "exists" ends it, with the
// levels made so far kept and the one refused in `refused` (a level longer
// than DOS takes is refused with path_not_found).
Error make_path(std::string_view path, const std::function<void(const std::string&)>& made = {},
                std::string* refused = nullptr);

// Renames or moves a file within one drive (DOS lets a read-only file be
// renamed). A new name on another drive gives not_same_device.
Error rename_file(const std::string& from, const std::string& to);
Error delete_file(const std::string& path);

// Free space of a drive (0 = current, 1 = A) in bytes, from statvfs.
Error free_space(int drive, uint64_t& bytes);

}  // namespace dos
