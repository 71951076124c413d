// Reads a whole file into one block of DOS memory, expanded when it is an
// LZSS file. The caller frees the block with dos::release.
#pragma once

#include <cstdint>

// Null on any failure: the file cannot be opened for reading, it is 65,536
// bytes or longer, it is not read whole, memory runs out, or (an LZSS file)
// its expanded size is over 65,535 bytes or its stream is damaged.
uint8_t* load_file(const char* path, uint32_t* size);
