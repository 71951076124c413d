// The compressor: the smallest stream the format allows for a given input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Compressed {
  std::vector<uint8_t> stream;  // flag groups and tokens, the end token last
  // The most that expanded output ever runs ahead of the stream read so far
  // (bytes written minus bytes consumed, after each token); expansion in
  // place needs lead <= expanded - stored + 4096.
  size_t lead = 0;
};

// Matches use distances 2 to 1024 and lengths 3 to 66.
Compressed lzss_compress(const uint8_t* data, size_t size);
