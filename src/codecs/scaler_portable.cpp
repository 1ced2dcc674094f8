// The scaler's kernel in plain C++, one weight and one channel at a time.
#include <cstddef>
#include <cstdint>

#include "codecs/scaler_kernels.h"

namespace jotfeed {

namespace {

// Weights lie end to end, a full stride for each result pixel, so the pointer moves on by `stride`
// and the input must be readable for `stride` pixels from every start.
void filterRowPixels(const std::uint8_t* in, const FilterTaps& taps, std::uint8_t* out) {
  const int width = taps.size();
  const std::int16_t* weights = taps.weights.data();
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* pixel = in + static_cast<std::size_t>(taps.start[x]) * 3;
    // The rounding term goes in before the first weight, so each channel is rounded only once,
    // after its whole sum.
    std::int32_t red = kHalf;
    std::int32_t green = kHalf;
    std::int32_t blue = kHalf;
    for (int j = 0; j < taps.stride; ++j) {
      red += pixel[0] * weights[j];
      green += pixel[1] * weights[j];
      blue += pixel[2] * weights[j];
      pixel += 3;
    }
    weights += taps.stride;
    out[x * 3] = clampToByte(red);
    out[x * 3 + 1] = clampToByte(green);
    out[x * 3 + 2] = clampToByte(blue);
  }
}

void filterColumnBytes(const std::uint8_t* const* rows, const std::uint32_t* pairs, int pairCount,
                       std::size_t count, std::uint8_t* out) {
  // Starting at byte 0 sends the whole row through the one-by-one loop.
  filterColumnBytesOneByOne(rows, pairs, pairCount, 0, count, out);
}

}  // namespace

const ScalerKernel kPortableKernel{filterRowPixels, filterColumnBytes};

}  // namespace jotfeed
