// The marker segments of a JPEG file, walked as a decoder walks them: the one reader of the
// file's structure for everything that looks at a JPEG before it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace jotfeed {

// The start-of-scan marker: the entropy-coded data of a scan follows its segment.
inline constexpr std::uint8_t kStartOfScan = 0xDA;

struct JpegSegment {
  std::uint8_t marker = 0;
  // The bytes after the segment's length, all within the file; empty for a marker that has no
  // length (SOI, TEM and the restart markers).
  std::span<const std::uint8_t> payload;
};

// The segments after the start-of-image marker, in order. Stray bytes and fill bytes before a
// marker (and 0xFF 0x00, which is none) are skipped, as the decoder skips them; after a start of
// scan its entropy-coded data is skipped up to the next marker that is not a restart marker. The
// walk ends at the end of the picture (EOI), at the end of the bytes, and at a segment whose length
// is below 2 or runs past the end. Each step moves forward, so a walk takes at most one step per
// byte.
class JpegSegments {
 public:
  explicit JpegSegments(std::span<const std::uint8_t> jpeg) : bytes_(jpeg) {}

  // The next segment; nullopt once the walk has ended.
  std::optional<JpegSegment> next();

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 2;   // past the start-of-image marker
  bool inScan_ = false;  // the last segment was a start of scan
  bool ended_ = false;
};

}  // namespace jotfeed
