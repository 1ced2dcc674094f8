// How a JPEG's picture stands: the orientation that cameras and phones record in its Exif data
// instead of turning the pixels, and the turn that makes decoded pixels stand that way.
#pragma once

#include <cstdint>
#include <span>

#include "codecs/scaler.h"

namespace jotfeed {

// The orientation tag (0x0112) of IFD0 in the first Exif APP1 segment before the picture's
// first scan: 1 to 8 as the tag holds it. 1 (as stored) when there is no such segment or tag,
// or when the tag or its segment cannot be read. Reads nothing outside `jpeg` and nothing
// outside the segment, and follows no link to another IFD.
int readExifOrientation(std::span<const std::uint8_t> jpeg);

// True for the orientations 5 to 8, whose picture stands on its side: width and height swap.
inline bool swapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The stored picture mirrored and turned as `orientation` says (1 to 8; any other value is
// taken as 1), so that it stands as it was taken.
RgbPicture orientPicture(const RgbPicture& stored, int orientation);

}  // namespace jotfeed
