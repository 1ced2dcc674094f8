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

// The most memory, in bytes, that scaling a width x height picture to targetWidth x
// targetHeight holds at once (the picture itself not counted), rounded up.
std::uint64_t scalingBytes(int width, int height, int targetWidth, int targetHeight);

// Scales a picture whose rows arrive one at a time from the top, so that a decoder never needs
// to hold more than the picture after its box reduction. Gives exactly what scalePicture gives.
class RowScaler {
 public:
  // All sizes at least 1.
  RowScaler(int width, int height, int targetWidth, int targetHeight);
  // One row of width * 3 bytes; rows after the last are ignored.
  void addRow(const std::uint8_t* rgb);
  // The scaled picture, once every row has come (missing rows count as black).
  RgbPicture finish();

 private:
  int width_;
  int height_;
  int targetWidth_;
  int targetHeight_;
  int factorX_;
  int factorY_;
  int rowsSeen_ = 0;
  std::vector<std::uint64_t> sums_;  // one reduced row being summed
  RgbPicture reduced_;
};

}  // namespace jotfeed
