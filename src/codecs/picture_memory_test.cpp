#include "codecs/picture_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

// Returns once `count` threads wait in memory.reserve().
void awaitWaiting(const PictureMemory& memory, std::size_t count) {
  while (memory.waiting() != count) {
    std::this_thread::yield();
  }
}

TEST(PictureMemory, RefusesAtOnceOnlyWhatExceedsTheWhole) {
  PictureMemory memory(100);
  EXPECT_FALSE(memory.reserve(101).has_value());
  std::optional<PictureMemory::Reservation> whole = memory.reserve(100);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->bytes(), 100U);
  whole->release();
  PictureMemory::Reservation grown;
  EXPECT_FALSE(memory.tryGrow(grown, 101));
  EXPECT_TRUE(memory.tryGrow(grown, 100));
  EXPECT_EQ(grown.bytes(), 100U);
}

TEST(PictureMemory, WaitsForRoomThatOthersHoldInsteadOfRefusing) {
  PictureMemory memory(100);
  std::optional<PictureMemory::Reservation> held = memory.reserve(80);
  ASSERT_TRUE(held.has_value());
  // Nothing more fits beside it now, neither by growing nor by a reservation of its own.
  PictureMemory::Reservation grown;
  EXPECT_FALSE(memory.tryGrow(grown, 30));
  EXPECT_EQ(grown.bytes(), 0U);
  std::atomic<bool> got = false;
  std::thread other([&] {
    const std::optional<PictureMemory::Reservation> mine = memory.reserve(50);
    got = mine.has_value();
  });
  awaitWaiting(memory, 1);
  EXPECT_FALSE(got);
  // A thread waiting is not passed over, even by what would fit beside the 80.
  EXPECT_FALSE(memory.tryGrow(*held, 90));
  held->release();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(memory.waiting(), 0U);
  EXPECT_TRUE(memory.tryGrow(grown, 100));  // all of it came back
}

TEST(PictureMemory, ThreadsTogetherNeverHoldMoreThanTheTotal) {
  constexpr std::uint64_t kTotal = 1000;
  PictureMemory memory(kTotal);
  // A lower bound of what the threads hold: counted after a reservation is granted, and no
  // longer before it goes back.
  std::atomic<std::uint64_t> inUse = 0;
  std::atomic<std::uint64_t> highest = 0;
  std::atomic<int> granted = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int i = 0; i < 300; ++i) {
        std::uint64_t held = random() % 400 + 1;
        std::optional<PictureMemory::Reservation> room = memory.reserve(held);
        ASSERT_TRUE(room.has_value());
        // Grown, as a decoder grows the room of its file's bytes, when that fits at once.
        const std::uint64_t wanted = held + random() % 700;
        if (memory.tryGrow(*room, wanted)) {
          held = wanted;
        }
        const std::uint64_t now = inUse += held;
        std::uint64_t seen = highest;
        while (now > seen && !highest.compare_exchange_weak(seen, now)) {
        }
        ++granted;
        inUse -= held;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(granted, 8 * 300);
  EXPECT_LE(highest, kTotal);
}

}  // namespace
}  // namespace jotfeed
