// The Exif orientation reader on any bytes, taken both as a whole JPEG file and as the payload
// of an APP1 segment after a start marker: an orientation from 1 to 8, and no read outside the
// bytes (the sanitizers watch that). A picture turned to any of them keeps its pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/exif_orientation.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const int whole = readExifOrientation({data, size});
  requireThat(whole >= 1 && whole <= 8);

  if (size + 2 <= 0xFFFF) {
    std::vector<std::uint8_t> jpeg = {0xFF,
                                      0xD8,
                                      0xFF,
                                      0xE1,
                                      static_cast<std::uint8_t>((size + 2) >> 8),
                                      static_cast<std::uint8_t>((size + 2) & 0xFF)};
    jpeg.insert(jpeg.end(), data, data + size);
    const int inSegment = readExifOrientation(jpeg);
    requireThat(inSegment >= 1 && inSegment <= 8);

    RgbPicture picture{3, 2, {}};
    for (std::uint8_t value = 0; value < 18; ++value) {
      picture.pixels.push_back(value);
    }
    const RgbPicture turned = orientPicture(picture, inSegment);
    requireThat(turned.width * turned.height == 6 && turned.pixels.size() == 18);
    requireThat(orientPicture(turned, 1).pixels == turned.pixels);
  }
  return 0;
}
