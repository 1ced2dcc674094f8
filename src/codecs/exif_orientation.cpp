#include "codecs/exif_orientation.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "codecs/jpeg_segments.h"

namespace jotfeed {

namespace {

constexpr int kAsStored = 1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// The TIFF structure inside the segment: every read is checked against its end.
class TiffBytes {
 public:
  TiffBytes(const std::uint8_t* bytes, std::size_t size, bool bigEndian)
      : bytes_(bytes), size_(size), bigEndian_(bigEndian) {}

  bool has(std::uint64_t at, std::uint64_t count) const {
    return at <= size_ && count <= size_ - at;
  }
  std::uint16_t read16(std::uint64_t at) const {
    const std::uint8_t* b = bytes_ + at;
    return static_cast<std::uint16_t>(bigEndian_ ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
  }
  std::uint32_t read32(std::uint64_t at) const {
    const std::uint32_t first = read16(at);
    const std::uint32_t second = read16(at + 2);
    return bigEndian_ ? first << 16 | second : second << 16 | first;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  bool bigEndian_;
};

// The orientation from the TIFF header on, within one segment.
int readTiffOrientation(const std::uint8_t* tiff, std::size_t size) {
  if (size < 8) {
    return kAsStored;
  }
  bool bigEndian = false;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return kAsStored;
  }
  const TiffBytes bytes(tiff, size, bigEndian);
  if (bytes.read16(2) != 42) {
    return kAsStored;
  }
  const std::uint64_t directory = bytes.read32(4);
  if (!bytes.has(directory, 2)) {
    return kAsStored;
  }
  const std::uint16_t entries = bytes.read16(directory);
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + 12 * i;
    if (!bytes.has(entry, 12)) {
      return kAsStored;
    }
    if (bytes.read16(entry) != kOrientationTag) {
      continue;
    }
    // One SHORT, held in the entry's value field.
    if (bytes.read16(entry + 2) != kShortType || bytes.read32(entry + 4) != 1) {
      return kAsStored;
    }
    const std::uint16_t value = bytes.read16(entry + 8);
    return value >= 1 && value <= 8 ? value : kAsStored;
  }
  return kAsStored;
}

}  // namespace

int readExifOrientation(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    return kAsStored;
  }
  JpegSegments segments(jpeg);
  // No Exif data counts after the first scan's start: the pixels have begun.
  for (std::optional<JpegSegment> segment = segments.next();
       segment && segment->marker != kStartOfScan; segment = segments.next()) {
    const std::span<const std::uint8_t> payload = segment->payload;
    if (segment->marker == 0xE1 && payload.size() >= 6 &&
        std::memcmp(payload.data(), "Exif\0\0", 6) == 0) {
      return readTiffOrientation(payload.data() + 6, payload.size() - 6);
    }
  }
  return kAsStored;
}

namespace {

// Where the turned picture's pixels come from: the stored pixel of column x and row y of the
// turned picture is start + x * stepX + y * stepY, counted in pixels.
struct StoredWalk {
  std::ptrdiff_t start = 0;
  std::ptrdiff_t stepX = 1;
  std::ptrdiff_t stepY = 0;
};

StoredWalk storedWalk(std::ptrdiff_t w, std::ptrdiff_t h, int orientation) {
  switch (orientation) {
    case 2:  // mirrored left to right
      return {w - 1, -1, w};
    case 3:  // turned half round
      return {(h - 1) * w + w - 1, -1, -w};
    case 4:  // mirrored top to bottom
      return {(h - 1) * w, 1, -w};
    case 5:  // mirrored along the diagonal from the top left corner
      return {0, w, 1};
    case 6:  // shown turned a quarter clockwise
      return {(h - 1) * w, -w, 1};
    case 7:  // mirrored along the diagonal from the top right corner
      return {(h - 1) * w + w - 1, -w, -1};
    case 8:  // shown turned a quarter anticlockwise
      return {w - 1, w, -1};
    default:
      return {0, 1, w};
  }
}

}  // namespace

RgbPicture orientPicture(const RgbPicture& stored, int orientation) {
  if (orientation < 2 || orientation > 8) {
    return stored;
  }
  const StoredWalk walk = storedWalk(stored.width, stored.height, orientation);
  RgbPicture turned;
  turned.width = swapsSides(orientation) ? stored.height : stored.width;
  turned.height = swapsSides(orientation) ? stored.width : stored.height;
  turned.pixels.resize(stored.pixels.size());
  std::uint8_t* out = turned.pixels.data();
  const std::uint8_t* in = stored.pixels.data();
  for (std::ptrdiff_t y = 0; y < turned.height; ++y) {
    std::ptrdiff_t from = walk.start + y * walk.stepY;
    for (std::ptrdiff_t x = 0; x < turned.width; ++x, from += walk.stepX) {
      std::memcpy(out, in + from * 3, 3);
      out += 3;
    }
  }
  return turned;
}

}  // namespace jotfeed
