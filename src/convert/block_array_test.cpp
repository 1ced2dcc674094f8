/*
 * Checks that BlockArray keeps values and indexes right across block borders.
 */
#include "convert/block_array.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

TEST(BlockArray, HoldsEveryValueAtItsIndexAcrossBlocks) {
  BlockArray<std::uint32_t> array;
  // Two full blocks and three values more, 131075 in all, so the last block is only partly filled.
  const std::size_t count = 2 * BlockArray<std::uint32_t>::kBlockSize + 3;
  for (std::size_t n = 0; n < count; ++n) {
    array.push_back(static_cast<std::uint32_t>(n * 7));
  }
  ASSERT_EQ(array.size(), count);
  for (std::size_t at = 0; at < count; ++at) {
    ASSERT_EQ(array[at], at * 7) << "at " << at;
  }
  array[count - 1] = 1;
  EXPECT_EQ(array[count - 1], 1u);
}

}  // namespace
}  // namespace jotfeed
