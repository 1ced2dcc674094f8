/*
 * Checks JpegSegments on short byte strings made by hand, comparing each whole walk, written down
 * as text, with the text expected. The table in the test builds its inputs with segment(); walk()
 * then calls next() until it gives nullopt. Along the way it checks that payloads lie inside the
 * buffer, and at the end that the walk stays ended.
 */
#include "codecs/jpeg_segments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

using namespace std::string_literals;

// The walk over `bytes` written down: each segment's marker in hex, with the length of its
// payload after a colon when the marker has a length ("D0" alone, "E1:4").
std::string walk(const std::string& bytes) {
  // JpegSegments keeps only a span, so this copy has to outlive the walk and the payloads.
  const std::vector<std::uint8_t> jpeg(bytes.begin(), bytes.end());
  JpegSegments segments(jpeg);
  std::string seen;
  int steps = 0;
  while (const std::optional<JpegSegment> segment = segments.next()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    seen += seen.empty() ? "" : " ";
    seen += kHex[segment->marker >> 4];
    seen += kHex[segment->marker & 15];
    const bool hasLength =
        segment->marker != 0x01 && (segment->marker < 0xD0 || segment->marker > 0xD8);
    // Markers without a length carry a default span, whose null data pointer would fail the bounds
    // checks below.
    if (hasLength) {
      seen += ':' + std::to_string(segment->payload.size());
      EXPECT_GE(segment->payload.data(), jpeg.data());
      EXPECT_LE(segment->payload.data() + segment->payload.size(), jpeg.data() + jpeg.size());
    }
    // Turns a walk that stops moving forward into a failure instead of a hang.
    if (++steps > 100) {
      ADD_FAILURE() << "the walk does not end";
      break;
    }
  }
  EXPECT_FALSE(segments.next().has_value()) << "after the end";
  return seen;
}

const std::string kSoi = "\xFF\xD8"s;
const std::string kEoi = "\xFF\xD9"s;

std::string segment(std::uint8_t marker, const std::string& payload) {
  // The length counts its own two bytes: "Exif" is written with 6, and next() gives back 4.
  const std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

TEST(JpegSegments, WalksTheMarkersAsTheDecoderDoes) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  const std::string app1 = segment(0xE1, "Exif");
  const std::string frame = segment(0xC0, std::string(9, '\x01'));
  const std::string scan = segment(0xDA, "\x01\x01\x00\x00\x3F\x00"s);
  // Literals are split where a hex escape would swallow the next letter, as \x00 before c. In the
  // case of a length past the end, 9 is claimed but only 5 bytes follow the marker.
  const Case cases[] = {
      {"segments up to the end of the picture", kSoi + app1 + frame + kEoi + app1, "E1:4 C0:9"},
      {"fill bytes before a marker", kSoi + "\xFF\xFF\xFF"s + app1 + kEoi, "E1:4"},
      {"stray bytes before a marker", kSoi + "ab\x00\xFE"s + app1 + kEoi, "E1:4"},
      {"0xFF 0x00 outside a scan", kSoi + "\xFF\x00\x00\x09"s + app1 + kEoi, "E1:4"},
      {"markers without a length", kSoi + "\xFF\x01\xFF\xD3\xFF\xD8"s + app1 + kEoi,
       "01 D3 D8 E1:4"},
      {"an empty payload", kSoi + segment(0xFE, "") + kEoi, "FE:0"},
      {"a length below 2 ends the walk", kSoi + "\xFF\xE1\x00\x01"s + app1, ""},
      {"a length past the end ends it", kSoi + app1 + "\xFF\xE2\x00\x09xyz"s, "E1:4"},
      {"a segment cut inside its length", kSoi + app1 + "\xFF\xE2\x00"s, "E1:4"},
      // Entropy-coded data: stuffed bytes, fill bytes and restart markers belong to the scan.
      {"the scans' data skipped",
       kSoi + frame + scan + "ab\xFF\x00"s + "c\xFF\xD0"s + "d\xFF\xFF\xD7"s + "e" + scan + "fg" +
           kEoi,
       "C0:9 DA:6 DA:6"},
      {"a scan running to the end", kSoi + scan + "abc\xFF"s, "DA:6"},
      {"nothing after the start", kSoi, ""},
      {"not even a start", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walk(c.bytes), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace jotfeed
