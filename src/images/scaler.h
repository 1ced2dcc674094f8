// Scaling 8-bit RGB pixels to an exact size: a separable Lanczos-3 filter in fixed point, with
// a box reduction first when the picture is much larger than the result.
#pragma once

#include <cstdint>
#include <vector>

namespace jotfeed {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows of width * 3 bytes, top to bottom
};

RgbPicture scalePicture(const RgbPicture& source, int width, int height);

}  // namespace jotfeed
