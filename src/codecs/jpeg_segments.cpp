#include "codecs/jpeg_segments.h"

#include <cstring>

namespace jotfeed {

namespace {

constexpr std::uint8_t kEndOfImage = 0xD9;

// Markers that stand alone, without a length: TEM, the restart markers RST0 to RST7, and SOI.
bool hasNoLength(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// Where the entropy-coded data that starts at `at` ends: at the next marker that is not a
// restart marker (0xFF 0x00 is a stuffed 0xFF byte, 0xFF 0xFF a fill byte).
std::size_t skipEntropyCodedData(std::span<const std::uint8_t> bytes, std::size_t at) {
  while (at + 1 < bytes.size()) {
    const void* found = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at - 1);
    if (found == nullptr) {
      return bytes.size();
    }
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
    const std::uint8_t next = bytes[at + 1];
    if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) {
      return at;
    }
    at += next == 0xFF ? 1 : 2;
  }
  return bytes.size();
}

}  // namespace

std::optional<JpegSegment> JpegSegments::next() {
  if (ended_) {
    return std::nullopt;
  }
  if (inScan_) {
    at_ = skipEntropyCodedData(bytes_, at_);
    inScan_ = false;
  }
  while (at_ + 4 <= bytes_.size()) {
    if (bytes_[at_] != 0xFF || bytes_[at_ + 1] == 0xFF || bytes_[at_ + 1] == 0x00) {
      ++at_;  // a stray byte, a fill byte, or 0xFF 0x00, which is no marker
      continue;
    }
    const std::uint8_t marker = bytes_[at_ + 1];
    if (marker == kEndOfImage) {
      break;
    }
    if (hasNoLength(marker)) {
      at_ += 2;
      return JpegSegment{marker, {}};
    }
    const std::size_t length = static_cast<std::size_t>(bytes_[at_ + 2]) << 8 | bytes_[at_ + 3];
    if (length < 2 || length > bytes_.size() - at_ - 2) {
      break;
    }
    const JpegSegment segment{marker, bytes_.subspan(at_ + 4, length - 2)};
    at_ += 2 + length;
    inScan_ = marker == kStartOfScan;
    return segment;
  }
  ended_ = true;
  return std::nullopt;
}

}  // namespace jotfeed
