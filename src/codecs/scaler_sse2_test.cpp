#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/scaler_kernels.h"

namespace jotfeed {

namespace {

// Bytes that are mostly 0 or 255, so that the filter's negative lobes push sums past both ends
// and the clamping is exercised as much as the sums.
std::vector<std::uint8_t> harshBytes(std::size_t count, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    const unsigned draw = random();
    byte = static_cast<std::uint8_t>(draw % 4 == 0 ? (draw >> 8) : (draw % 4 == 1 ? 0 : 255));
  }
  return bytes;
}

struct Sides {
  int source;
  int result;
  double extent;  // below `source` when the last box of a reduction was partial
};

// Shrinking and growing, sides shorter than the window and the stride, odd and even windows,
// and row lengths on either side of the 16-byte steps.
const Sides kSides[] = {
    {1, 1, 1},        {1, 7, 1},       {2, 3, 2},       {5, 4, 5},
    {7, 3, 7},        {16, 5, 16},     {17, 80, 17},    {80, 17, 80},
    {100, 7, 99.5},   {101, 100, 101}, {300, 80, 300},  {640, 333, 640},
    {999, 1000, 999}, {3, 1000, 3},    {1000, 3, 1000}, {241, 80, 240.25},
};

}  // namespace

TEST(ScalerKernels, Sse2FiltersRowsToThePortableKernelsBytes) {
  std::mt19937 random(11);
  for (const Sides& s : kSides) {
    const FilterTaps taps = makeTaps(s.extent, s.source, s.result);
    // The row, zeros up to the stride, and eight bytes more, as the scaler pads it.
    std::vector<std::uint8_t> in = harshBytes(static_cast<std::size_t>(s.source) * 3, random);
    in.resize(static_cast<std::size_t>(std::max(s.source, taps.stride)) * 3 + 8, 0);
    std::vector<std::uint8_t> portable(static_cast<std::size_t>(s.result) * 3);
    std::vector<std::uint8_t> sse2(portable.size());
    kPortableKernel.filterRowPixels(in.data(), taps, portable.data());
    kSse2Kernel.filterRowPixels(in.data(), taps, sse2.data());
    EXPECT_EQ(sse2, portable) << s.source << " to " << s.result;
  }
}

TEST(ScalerKernels, Sse2FiltersColumnsToThePortableKernelsBytes) {
  std::mt19937 random(12);
  for (const Sides& s : kSides) {
    const FilterTaps taps = makeTaps(s.extent, s.source, s.result);
    for (const std::size_t rowBytes : {std::size_t{3}, std::size_t{48}, std::size_t{51},
                                       static_cast<std::size_t>(s.result) * 3}) {
      std::vector<std::vector<std::uint8_t>> source;
      for (int y = 0; y < s.source; ++y) {
        source.push_back(harshBytes(rowBytes, random));
      }
      for (int y = 0; y < s.result; ++y) {
        // As the scaler calls it: an odd row out paired with itself at weight zero.
        const int count = taps.count[y];
        std::vector<const std::uint8_t*> rows;
        std::vector<std::uint32_t> pairs;
        for (int j = 0; j < count; ++j) {
          rows.push_back(source[taps.first[y] + j].data());
        }
        rows.push_back(rows.back());
        for (int j = 0; j < count; j += 2) {
          pairs.push_back(
              pairWeights(taps.weight(y, j), j + 1 < count ? taps.weight(y, j + 1) : 0));
        }
        std::vector<std::uint8_t> portable(rowBytes);
        std::vector<std::uint8_t> sse2(rowBytes);
        const int pairCount = static_cast<int>(pairs.size());
        kPortableKernel.filterColumnBytes(rows.data(), pairs.data(), pairCount, rowBytes,
                                          portable.data());
        kSse2Kernel.filterColumnBytes(rows.data(), pairs.data(), pairCount, rowBytes, sse2.data());
        ASSERT_EQ(sse2, portable) << s.source << " to " << s.result << ", result row " << y
                                  << " of " << rowBytes << " bytes";
      }
    }
  }
}

}  // namespace jotfeed
