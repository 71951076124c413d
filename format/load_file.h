// Reads a whole file into one block of DOS memory, expanded when it is an
// LZSS file. The caller frees the block with dos::release.
#pragma once

#include <cstdint>

#include "platform/dos/error.h"

// Why a file did not load.
enum class LoadFault : uint8_t {
  none,
  cannot_open,       // `error` tells why (file or path not found, access denied, ...)
  too_long,          // 65,536 bytes or more; `size` is the length when the host tells it
  not_read_whole,    // `error` tells why
  no_memory,
  expands_too_long,  // an LZSS file that announces more than 65,535 bytes; `size` is that
  damaged,           // an LZSS stream that does not give the size it announces
};

struct LoadFailure {
  LoadFault fault = LoadFault::none;
  dos::Error error = dos::Error::none;
  uint64_t size = 0;
};

// Null on any failure, with `failure` (when given) telling which.
uint8_t* load_file(const char* path, uint32_t* size, LoadFailure* failure = nullptr);
