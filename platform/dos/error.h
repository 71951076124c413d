// DOS error codes, as the DOS services return them. Nothing in this layer
// throws; every call that can fail answers with one of these.
#pragma once

#include <cstdint>

namespace dos {

enum class Error : uint16_t {
  none = 0,
  invalid_function = 1,
  file_not_found = 2,
  path_not_found = 3,
  too_many_open_files = 4,
  access_denied = 5,
  invalid_handle = 6,
  not_enough_memory = 8,
  invalid_format = 11,  // a program file the host cannot run
  invalid_access = 12,
  invalid_drive = 15,
  not_same_device = 17,
  no_more_files = 18,
  write_fault = 29,
  read_fault = 30,
  disk_full = 39,  // not a DOS 2 code; a write that the host refused for space
};

const char* error_text(Error e);

}  // namespace dos
