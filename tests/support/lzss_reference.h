// The compressed stream read the plainest way, one byte at a time, for tests
// to hold the fast expander against: a flag word, then its tokens from bit
// 15 down; a literal is one byte; a match word W copies (W >> 10) + 3 bytes
// from (W & 0x3FF) + 1 back, byte by byte; W = 0 ends the stream. A match
// copies only bytes already written (distance 2 to the bytes so far), else
// the stream is damaged there. `in` may lie inside `out`'s block, as in
// expansion in place: every byte is read from memory when its turn comes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/lzss.h"

inline ExpandResult reference_expand(const uint8_t* in, size_t in_size, uint8_t* out, size_t room) {
  size_t ip = 0, op = 0;
  for (;;) {
    if (in_size - ip < 2) return {ExpandStatus::input_short, op, ip};
    const unsigned flags = in[ip] | in[ip + 1] << 8;
    ip += 2;
    for (int bit = 15; bit >= 0; --bit) {
      if (flags >> bit & 1) {
        if (ip >= in_size) return {ExpandStatus::input_short, op, ip};
        if (op >= room) return {ExpandStatus::output_full, op, ip};
        out[op++] = in[ip++];
        continue;
      }
      if (in_size - ip < 2) return {ExpandStatus::input_short, op, ip};
      const unsigned w = in[ip] | in[ip + 1] << 8;
      if (w == 0) return {ExpandStatus::ok, op, ip + 2};
      const size_t length = (w >> 10) + 3, distance = (w & 0x3FF) + 1;
      // A token that cannot be carried out is not consumed.
      if (distance < 2 || distance > op) return {ExpandStatus::bad_distance, op, ip};
      if (length > room - op) return {ExpandStatus::output_full, op, ip};
      for (size_t i = 0; i < length; ++i, ++op) out[op] = out[op - distance];
      ip += 2;
    }
  }
}
