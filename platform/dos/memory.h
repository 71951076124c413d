// DOS memory blocks in 16-byte paragraphs, drawn from a pool whose size tests
// can set so that the "no memory" paths can be tried. Large by default.
#pragma once

#include <cstdint>

#include "platform/dos/error.h"

namespace dos {

constexpr uint32_t kParagraph = 16;

// A block of `paragraphs` x 16 bytes, or null with not_enough_memory and the
// largest block that could be had in `largest` (in paragraphs).
void* allocate(uint32_t paragraphs, Error* error = nullptr, uint32_t* largest = nullptr);
void release(void* block);
uint32_t largest_free_block();  // in paragraphs

// Sets the pool's size in paragraphs (for tests); blocks held stay counted.
void set_pool_size(uint32_t paragraphs);
uint32_t pool_size();
uint32_t pool_in_use();  // paragraphs held by blocks not yet released

}  // namespace dos
