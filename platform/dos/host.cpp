#include "platform/dos/host.h"

#include <dirent.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace dos::host {

Error from_errno(int err, Error missing) {
  switch (err) {
    case 0: return Error::none;
    case ENOENT: return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return Error::path_not_found;
    case EMFILE:
    case ENFILE: return Error::too_many_open_files;
    case EBADF: return Error::invalid_handle;
    case ENOMEM: return Error::not_enough_memory;
    case EXDEV: return Error::not_same_device;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Error::disk_full;
    case EIO: return Error::write_fault;
    default: return Error::access_denied;  // EACCES, EPERM, EEXIST, EISDIR, EROFS, ENOTEMPTY, ...
  }
}

Error list_directory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return from_errno(errno, Error::path_not_found);
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return Error::none;
}

bool stat_path(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }
bool lstat_path(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

std::string real_path(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return {};
  std::string out = r;
  std::free(r);
  return out;
}

bool is_within(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string(1, '/') : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(current_directory()) / p;
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string current_directory() {
  std::string buf(PATH_MAX, '\0');
  if (!::getcwd(buf.data(), buf.size())) return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

Error make_directory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? Error::none : from_errno(errno, Error::path_not_found);
}

Error remove_directory(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? Error::none : from_errno(errno, Error::path_not_found);
}

Error rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? Error::none : from_errno(errno);
}

Error remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? Error::none : from_errno(errno);
}

Error set_mode(const std::string& path, mode_t mode) {
  return ::chmod(path.c_str(), mode) == 0 ? Error::none : from_errno(errno);
}

Error free_bytes(const std::string& path, uint64_t& bytes) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return from_errno(errno, Error::invalid_drive);
  bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return Error::none;
}

}  // namespace dos::host
