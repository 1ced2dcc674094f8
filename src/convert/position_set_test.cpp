/*
 * Checks PositionSet in three ways: against a table of known neighbours, against a std::set under
 * random changes, and filled completely. The reference helpers return the same kNone as the class,
 * so their results compare directly.
 */
#include "convert/position_set.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

constexpr std::size_t kNone = PositionSet::kNone;

std::size_t nextIn(const std::set<std::size_t>& members, std::size_t x) {
  const auto found = members.lower_bound(x);
  return found == members.end() ? kNone : *found;
}

// lower_bound gives the first member not below x, so the one before it is the largest member under
// x. When it gives begin(), also for an empty set, there is none.
std::size_t previousIn(const std::set<std::size_t>& members, std::size_t x) {
  const auto found = members.lower_bound(x);
  return found == members.begin() ? kNone : *std::prev(found);
}

TEST(PositionSet, FindsNeighboursAcrossWordsAndLevels) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> members;
    std::size_t from, next, previous;
  };
  // In the 4097 row, next(6) finds nothing more in word 0 and climbs with x = 1 twice. The top
  // word has bit 1 set, and the way down gives 1 * 64 + 0 = 64, then 64 * 64 + 0 = 4096.
  const Case cases[] = {
      {0, {}, 0, kNone, kNone},
      {1, {0}, 0, 0, kNone},
      {1, {0}, 1, kNone, 0},
      {64, {63}, 0, 63, kNone},
      {65, {0, 64}, 1, 64, 0},
      {65, {0, 64}, 64, 64, 0},
      {65, {0, 64}, 65, kNone, 64},
      {65, {0, 64}, 1000, kNone, 64},  // previous from past the end
      {4097, {5, 4096}, 6, 4096, 5},   // two levels up and down again
      {300000, {1, 299999}, 2, 299999, 1},
      {300000, {}, 150000, kNone, kNone},
  };
  for (const Case& c : cases) {
    PositionSet set(c.size);
    for (const std::size_t member : c.members) {
      set.insert(member);
    }
    EXPECT_EQ(set.next(c.from), c.next) << "size " << c.size << " from " << c.from;
    EXPECT_EQ(set.previous(c.from), c.previous) << "size " << c.size << " from " << c.from;
  }
}

// Inserts and erases clustered around word and level edges, checked after each against a
// std::set: erasing the last member of a word must clear the summary bits above it.
TEST(PositionSet, MatchesAnOrderedSetUnderRandomChanges) {
  // The fixed seed lets a failing step be reached again.
  std::mt19937 random(20261218);
  // These sizes give two, three and four levels.
  for (const std::size_t size : {std::size_t{70}, std::size_t{5000}, std::size_t{270000}}) {
    PositionSet set(size);
    std::set<std::size_t> members;
    std::uniform_int_distribution<std::size_t> anywhere(0, size - 1);
    // Draws of 0 to 130 put x between 4031 and 4161, on both sides of 4096. For size 70 the
    // minimum turns them all into 69.
    std::uniform_int_distribution<std::size_t> near(0, 130);
    for (int step = 0; step < 20000; ++step) {
      // Every other change falls near position 4096, where the second level turns over.
      const std::size_t x =
          step % 2 == 0 ? anywhere(random) : std::min(size - 1, 4096 + near(random) - 65);
      if (random() % 3 == 0) {
        set.erase(x);
        members.erase(x);
      } else {
        set.insert(x);
        members.insert(x);
      }
      const std::size_t probe = anywhere(random);
      ASSERT_EQ(set.has(x), members.contains(x));
      ASSERT_EQ(set.next(probe), nextIn(members, probe)) << "size " << size << " at " << probe;
      ASSERT_EQ(set.previous(probe), previousIn(members, probe))
          << "size " << size << " at " << probe;
    }
  }
}

TEST(PositionSet, FullHoldsEveryPositionAndWordsShowThem) {
  const PositionSet all = PositionSet::full(130);
  EXPECT_EQ(all.word(0), ~std::uint64_t{0});
  // 130 positions fill two words and leave 128 and 129 for bits 0 and 1 of the third, hence 3.
  EXPECT_EQ(all.word(2), std::uint64_t{3});
  EXPECT_EQ(all.next(129), 129u);
  EXPECT_EQ(all.previous(130), 129u);
  EXPECT_EQ(all.next(130), kNone);
}

}  // namespace
}  // namespace jotfeed
