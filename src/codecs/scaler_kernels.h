// The scaler's two inner loops, inside the scaler only. Each kernel gives the same bytes: the
// portable one is built everywhere, the SSE2 one on x86-64 only, and CMake picks the one the
// scaler runs by building the file that defines kScalerKernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jotfeed {

// Weights are 16-bit with this many fraction bits: the largest weight a normalised Lanczos-3
// window gives (about 1.3, at a picture's edge) still fits, and 255 times the sum of the
// weights' magnitudes stays far inside 32 bits. The rounding this costs is below a tenth of a
// level in any result pixel.
inline constexpr int kWeightBits = 14;
inline constexpr std::int32_t kHalf = 1 << (kWeightBits - 1);

// For each result pixel along one side: the source pixels it reads (first, count) and their
// fixed-point weights. Every result pixel has `stride` weights (an even number, zero where
// unused) for the source pixels from `start` on, with start <= first and first + count <=
// start + stride; windows stay inside max(source size, stride) pixels, so a row filter reads a
// fixed number of pixels per result pixel without bounds checks.
struct FilterTaps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> start;
  int stride = 0;
  std::vector<std::int16_t> weights;
  // The weights two by two (pairWeights), each pair four times over: what a row filter
  // multiplies two pixels' channels by in one step.
  std::vector<std::uint32_t> pairs;

  int size() const { return static_cast<int>(first.size()); }
  // The weight of source pixel first[i] + j for result pixel i.
  std::int32_t weight(int i, int j) const {
    return weights[static_cast<std::size_t>(i) * stride + (first[i] - start[i]) + j];
  }
};

// The Lanczos-3 taps for scaling `sourceSize` pixels, covering `extent` source pixels, to
// `resultSize` pixels (scaler.cpp).
FilterTaps makeTaps(double extent, int sourceSize, int resultSize);

// Two 16-bit weights side by side, the first in the low half.
inline std::uint32_t pairWeights(std::int32_t low, std::int32_t high) {
  return static_cast<std::uint16_t>(low) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
}

inline std::uint8_t clampToByte(std::int32_t sum) {
  const std::int32_t value = sum >> kWeightBits;
  return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Bytes `from` to `count` of one result row filtered along y, one byte at a time: the portable
// column filter, and the SSE2 one's last bytes.
inline void filterColumnBytesOneByOne(const std::uint8_t* const* rows, const std::uint32_t* pairs,
                                      int pairCount, std::size_t from, std::size_t count,
                                      std::uint8_t* out) {
  for (std::size_t i = from; i < count; ++i) {
    std::int32_t sum = kHalf;
    for (int p = 0; p < pairCount; ++p) {
      sum += rows[2 * p][i] * static_cast<std::int16_t>(pairs[p] & 0xFFFF) +
             rows[2 * p + 1][i] * static_cast<std::int16_t>(pairs[p] >> 16);
    }
    out[i] = clampToByte(sum);
  }
}

struct ScalerKernel {
  // One row filtered along x: `in` holds max(source width, stride) pixels and eight bytes
  // more, `out` gets taps.size() pixels.
  void (*filterRowPixels)(const std::uint8_t* in, const FilterTaps& taps, std::uint8_t* out);
  // `count` bytes of one result row filtered along y from rows[0..2 * pairCount), each pair of
  // rows weighted by one of `pairs` (pairWeights).
  void (*filterColumnBytes)(const std::uint8_t* const* rows, const std::uint32_t* pairs,
                            int pairCount, std::size_t count, std::uint8_t* out);
};

extern const ScalerKernel kPortableKernel;  // scaler_portable.cpp, built everywhere
extern const ScalerKernel kSse2Kernel;      // scaler_sse2.cpp, built on x86-64 only
// The kernel the scaler runs: kSse2Kernel where it is built (scaler_sse2.cpp), kPortableKernel
// elsewhere (scaler_runs_portable.cpp).
extern const ScalerKernel& kScalerKernel;

}  // namespace jotfeed
