/*
 * Hands out heap memory while counting paragraphs against a pool limit of its own. allocate()
 * tests the limit and records each block's size under its address; release() finds it there to
 * give the same count back. One lock keeps count and table in step.
 */
#include "platform/dos/memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace dos {
namespace {

// A large block starts on a page: the host copies file data to and from such
// memory fastest.
constexpr size_t kPage = 4096;
constexpr size_t kLargeBlock = 4 * kPage;

// Zero bytes become one, so that null means failure alone. Large sizes round up to whole pages, as
// aligned_alloc wants: 20000 bytes take 20480.
void* take(size_t bytes) {
  if (bytes < kLargeBlock) return std::malloc(bytes ? bytes : 1);
  return std::aligned_alloc(kPage, (bytes + kPage - 1) / kPage * kPage);
}

struct Pool {
  std::mutex lock;
  uint32_t size = 0x10000000;  // 4 GiB in paragraphs
  uint32_t used = 0;
  std::unordered_map<void*, uint32_t> blocks;
};

Pool& pool() {
  static Pool p;
  return p;
}

// The pool may be set smaller than what is in use; plain subtraction would then wrap round to a
// huge count.
uint32_t free_in(const Pool& p) { return p.used >= p.size ? 0 : p.size - p.used; }

}  // namespace

void* allocate(uint32_t paragraphs, Error* error, uint32_t* largest) {
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  uint32_t free = free_in(p);
  // Widened first: 0x10000000 paragraphs times 16 would be 0 in 32 bits.
  void* block = paragraphs <= free ? take(size_t{paragraphs} * kParagraph) : nullptr;
  if (!block) {
    if (error) *error = Error::not_enough_memory;
    if (largest) *largest = free;
    return nullptr;
  }
  p.blocks.emplace(block, paragraphs);
  p.used += paragraphs;
  if (error) *error = Error::none;
  if (largest) *largest = free - paragraphs;
  return block;
}

void release(void* block) {
  if (!block) return;
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  auto it = p.blocks.find(block);
  if (it == p.blocks.end()) return;  // not ours: leave it alone
  p.used -= it->second;
  p.blocks.erase(it);
  std::free(block);
}

uint32_t largest_free_block() {
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return free_in(p);
}

void set_pool_size(uint32_t paragraphs) {
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  p.size = paragraphs;
}

uint32_t pool_size() {
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.size;
}

uint32_t pool_in_use() {
  Pool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.used;
}

}  // namespace dos
