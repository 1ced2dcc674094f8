/*
 * Compares KeptTextHashes::range with hashKept, which walks the kept positions and adds one byte
 * at a time. The first test takes a text with nothing removed and ranges chosen around the block
 * borders; the second removes random runs, refreshes the blocks they touch and asks for a random
 * range after each step.
 */
#include "convert/kept_text_hashes.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

// The bytes of `text` kept from `first` through `last`, hashed one by one.
Hashed hashKept(const std::string& text, const PositionSet& kept, std::size_t first,
                std::size_t last) {
  Hashed hashed;
  for (std::size_t at = kept.next(first); at != PositionSet::kNone && at <= last;
       at = kept.next(at + 1)) {
    hashed.hash = appendByteHash(hashed.hash, static_cast<unsigned char>(text[at]));
    ++hashed.length;
  }
  return hashed;
}

TEST(KeptTextHashes, RangesWithinAndAcrossBlocks) {
  std::string text;
  for (int n = 0; n < 300; ++n) {
    text += static_cast<char>('a' + n % 26);
  }
  const PositionSet kept = PositionSet::full(text.size());
  const KeptTextHashes hashes(text, kept);
  struct Case {
    std::size_t first, last;
  };
  // The 300 bytes fill four blocks and 44 positions of a fifth. The range 63 to 64 has two partial
  // blocks and nothing between them, 64 to 127 is exactly one block, and 0 to 299 takes blocks 1
  // to 3 from the tree.
  const Case cases[] = {{0, 0},    {0, 63},  {63, 64},   {5, 60},   {10, 200},
                        {64, 127}, {0, 299}, {299, 299}, {100, 256}};
  for (const Case& c : cases) {
    const Hashed range = hashes.range(c.first, c.last);
    const Hashed expected = hashKept(text, kept, c.first, c.last);
    EXPECT_EQ(range.hash, expected.hash) << c.first << " through " << c.last;
    EXPECT_EQ(range.length, c.last - c.first + 1) << c.first << " through " << c.last;
  }
}

// Bytes leave in random runs, each block refreshed after; every range then hashes the bytes
// that stayed, as if they had never been apart.
TEST(KeptTextHashes, FollowRemovalsAfterEachRefresh) {
  std::mt19937 random(1218);
  // Size 1 never leaves its single block, 65 puts one byte into a second block, and 3000 needs 47
  // blocks, which leaves spare leaves in the tree.
  for (const std::size_t size : {std::size_t{1}, std::size_t{65}, std::size_t{3000}}) {
    std::string text;
    for (std::size_t n = 0; n < size; ++n) {
      text += static_cast<char>(random() % 4);  // few distinct bytes, byte 0 among them
    }
    PositionSet kept = PositionSet::full(size);
    KeptTextHashes hashes(text, kept);
    std::uniform_int_distribution<std::size_t> anywhere(0, size - 1);
    for (int step = 0; step < 300; ++step) {
      const std::size_t from = anywhere(random);
      // A run is 1 to 100 positions long and cut off at the end of the text. `to` is exclusive, so
      // the last block touched is that of to - 1: a run from 60 to 128 refreshes blocks 0 and 1.
      const std::size_t to = std::min(size, from + 1 + random() % 100);
      for (std::size_t at = from; at < to; ++at) {
        kept.erase(at);
      }
      for (std::size_t block = from / 64; block <= (to - 1) / 64; ++block) {
        hashes.refresh(block);
      }
      std::size_t first = anywhere(random);
      std::size_t last = anywhere(random);
      // range requires its ends in order.
      if (first > last) {
        std::swap(first, last);
      }
      const Hashed range = hashes.range(first, last);
      const Hashed expected = hashKept(text, kept, first, last);
      ASSERT_EQ(range.hash, expected.hash) << "size " << size << ", " << first << " to " << last;
      ASSERT_EQ(range.length, expected.length);
      // Puts back the whole text every 50 steps, as the removals would otherwise leave ever fewer
      // bytes to hash. This changes the blocks too, so each one is refreshed.
      if (step % 50 == 49) {
        kept = PositionSet::full(size);  // the hashes read `kept` by reference
        for (std::size_t block = 0; block * 64 < size; ++block) {
          hashes.refresh(block);
        }
      }
    }
  }
}

}  // namespace
}  // namespace jotfeed
