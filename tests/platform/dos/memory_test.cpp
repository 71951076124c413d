#include "platform/dos/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using dos::Error;

TEST(DosMemory, PoolRunsDry) {
  const uint32_t saved = dos::pool_size();
  dos::set_pool_size(100);
  Error e = Error::none;
  uint32_t largest = 0;
  void* a = dos::allocate(60, &e, &largest);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(e, Error::none);
  std::memset(a, 0xAA, 60 * dos::kParagraph);  // the whole block is real memory

  EXPECT_EQ(dos::allocate(41, &e, &largest), nullptr);
  EXPECT_EQ(e, Error::not_enough_memory);
  EXPECT_EQ(largest, 40u);
  // The usual way to ask for the largest block: request all and read the refusal.
  EXPECT_EQ(dos::allocate(0xFFFF, &e, &largest), nullptr);
  EXPECT_EQ(largest, 40u);
  EXPECT_EQ(dos::largest_free_block(), 40u);

  void* b = dos::allocate(40, &e);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dos::largest_free_block(), 0u);
  EXPECT_EQ(dos::pool_in_use(), 100u);
  dos::release(a);
  dos::release(b);
  dos::release(nullptr);
  EXPECT_EQ(dos::pool_in_use(), 0u);
  EXPECT_EQ(dos::largest_free_block(), 100u);

  // Shrinking below what is held leaves nothing free, and no wrap.
  void* c = dos::allocate(80);
  dos::set_pool_size(50);
  EXPECT_EQ(dos::largest_free_block(), 0u);
  dos::release(c);
  EXPECT_EQ(dos::largest_free_block(), 50u);
  dos::set_pool_size(saved);
}

// Large blocks start on a page, where the host copies file data fastest.
TEST(DosMemory, LargeBlocksStartOnAPage) {
  for (uint32_t paragraphs : {1024u, 4000u, 65536u}) {
    void* block = dos::allocate(paragraphs);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u) << paragraphs;
    std::memset(block, 0x55, size_t{paragraphs} * dos::kParagraph);
    dos::release(block);
  }
}

TEST(DosMemory, LargeByDefault) {
  EXPECT_GE(dos::pool_size(), 0x10000000u);  // 4 GiB
  EXPECT_EQ(dos::largest_free_block(), dos::pool_size() - dos::pool_in_use());
}

}  // namespace
