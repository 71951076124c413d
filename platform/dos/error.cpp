/*
 * Turns a DOS error code into a fixed English text, which the caller must not free.
 */
#include "platform/dos/error.h"

namespace dos {

const char* error_text(Error e) {
  // With no default label, a compiler can warn when a new code is added to the enum without a text
  // here.
  switch (e) {
    case Error::none: return "No error";
    case Error::invalid_function: return "Invalid function";
    case Error::file_not_found: return "File not found";
    case Error::path_not_found: return "Path not found";
    case Error::too_many_open_files: return "Too many open files";
    case Error::access_denied: return "Access denied";
    case Error::invalid_handle: return "Invalid handle";
    case Error::not_enough_memory: return "Insufficient memory";
    case Error::invalid_format: return "Invalid format";
    case Error::invalid_access: return "Invalid access code";
    case Error::invalid_drive: return "Invalid drive";
    case Error::not_same_device: return "Not same device";
    case Error::no_more_files: return "No more files";
    case Error::write_fault: return "Write fault";
    case Error::read_fault: return "Read fault";
    case Error::disk_full: return "Disk full";
  }
  // Reached only by a value outside the enum's list, such as a number cast to Error.
  return "Unknown error";
}

}  // namespace dos
