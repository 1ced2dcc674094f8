#include "codecs/image_library.h"

#include <cmath>

namespace jotfeed {

namespace {

// One side of the thumbnail: the percentage `scale` applied, rounded with halves to the even
// neighbour (80.5 gives 80), then divided by 100 with the fraction dropped, so the smaller side
// is cut down, never rounded up: 1000 x 333 at 80 gives 26, not 27.
int scaleSide(double scale, int side) {
  const double scaled = std::nearbyint(scale * side);
  const int result = static_cast<int>(scaled) / 100;
  return result < 1 ? 1 : result;  // a side that computes to 0 would be no picture at all
}

}  // namespace

PictureSize thumbnailSize(PictureSize picture, int size) {
  const int longer = picture.height < picture.width ? picture.width : picture.height;
  const double scale = (100.0 * size) / longer;
  return {scaleSide(scale, picture.width), scaleSide(scale, picture.height)};
}

}  // namespace jotfeed
