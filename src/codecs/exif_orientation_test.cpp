/*
 * Checks that the orientation is read correctly from JPEG bytes and that pictures are turned to
 * match. The inputs are mostly assembled in memory: Tiff writes a directory, its exif() wraps that
 * in a segment, and jpegWith puts segments between the start of the file and the first scan.
 * Damaged inputs are made by patching or cutting those strings at fixed offsets, so a change to
 * the builders' layout shifts what the patches hit. The turning test stores letters as pixels, so
 * that expected pictures can be written as short strings.
 */
#include "codecs/exif_orientation.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace jotfeed {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

int orientationOf(const std::string& jpeg) {
  // The temporary vector lives until the call has returned, which is as long as the span over it
  // is needed.
  return readExifOrientation(bytesOf(jpeg));
}

// The start of a JPEG file with `segments` before its first scan.
std::string jpegWith(const std::string& segments) {
  // The explicit length 4 keeps the zero byte, where a string made from the bare literal would
  // end.
  return "\xFF\xD8" + segments + std::string("\xFF\xDA\x00\x02", 4) + "scan data";
}

// A segment: marker, big-endian length, payload.
std::string segment(std::uint8_t marker, const std::string& payload) {
  // The length field counts its own two bytes but not the marker: a payload of 14 bytes gives 16,
  // written 00 10.
  const std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

// A little-endian TIFF structure written entry by entry.
struct Tiff {
  // Byte order, the number 42, and the offset of IFD0. That offset is 8, right behind this header,
  // so the first number added is IFD0's entry count.
  std::string bytes = std::string("II\x2A\x00\x08\x00\x00\x00", 8);

  // Appends the low `count` bytes, lowest first: number(0x0112, 2) adds 12 01. Returning the
  // object lets calls be chained in file order.
  Tiff& number(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return *this;
  }
  // Always 12 bytes. A SHORT of 6 becomes 06 00 00 00, so its value sits in the first two bytes of
  // the field.
  Tiff& entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    return number(tag, 2).number(type, 2).number(count, 4).number(value, 4);
  }
  std::string exif() const { return segment(0xE1, std::string("Exif\0\0", 6) + bytes); }
};

// IFD0 of one entry: the orientation tag, one SHORT, holding `value`.
std::string orientationExif(std::uint32_t value) {
  return Tiff().number(1, 2).entry(0x0112, 3, 1, value).number(0, 4).exif();
}

TEST(ReadExifOrientation, ReadsEveryOrientationInBothByteOrders) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    EXPECT_EQ(orientationOf(jpegWith(exifSegment(orientation, false))), orientation);
    EXPECT_EQ(orientationOf(jpegWith(exifSegment(orientation, true))), orientation);
  }
}

TEST(ReadExifOrientation, AnythingItCannotReadCountsAsStored) {
  const std::string jfif = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  // Shares marker 0xE1 with Exif, so only the start of the payload tells the two apart.
  const std::string xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>");
  const std::string six = orientationExif(6);
  struct Case {
    std::string name, jpeg;
    int expected;
  };
  // Offsets in an exif() string: 4 bytes of marker and length, then 6 of "Exif", so the TIFF part
  // starts at 10 and its IFD0 offset at 14. With one entry and no next-IFD link the TIFF part has
  // 22 bytes and the length is 30; patching it to 0x1D (29) leaves the entry one byte short. A
  // second directory starts at 8 + 2 + 12 + 4 = 26. Many rejected inputs still carry a 6, so
  // accepting one by mistake would show as 6 instead of 1.
  const Case cases[] = {
      // Where the segment stands
      {"after other segments", jpegWith(jfif + xmp + six), 6},
      {"fill bytes before the marker", jpegWith("\xFF\xFF" + six), 6},
      // Skipped as the decoder skips them.
      {"stray bytes before the marker", jpegWith(jfif + "x" + six), 6},
      {"the first Exif segment counts", jpegWith(six + orientationExif(3)), 6},
      {"no Exif segment", jpegWith(jfif), 1},
      {"after the first scan", jpegWith("") + six, 1},
      {"not a JPEG file", "GIF89a" + six, 1},
      {"empty", "", 1},
      {"segment longer than the file", jpegWith("").substr(0, 2) + six.substr(0, six.size() - 1),
       1},
      // The tag's value
      {"0", jpegWith(orientationExif(0)), 1},
      {"9", jpegWith(orientationExif(9)), 1},
      {"65535", jpegWith(orientationExif(0xFFFF)), 1},
      {"a LONG", jpegWith(Tiff().number(1, 2).entry(0x0112, 4, 1, 6).number(0, 4).exif()), 1},
      {"two values", jpegWith(Tiff().number(1, 2).entry(0x0112, 3, 2, 6).number(0, 4).exif()), 1},
      {"after other tags",
       jpegWith(Tiff().number(2, 2).entry(0x0100, 4, 1, 4000).entry(0x0112, 3, 1, 8).exif()), 8},
      // The TIFF structure
      {"no orientation tag", jpegWith(Tiff().number(1, 2).entry(0x0100, 4, 1, 6).exif()), 1},
      {"unknown byte order", jpegWith(segment(0xE1, std::string("Exif\0\0XX\x2A\0\x08\0\0\0", 14))),
       1},
      {"not 42", jpegWith(segment(0xE1, std::string("Exif\0\0II\x2B\0\x08\0\0\0", 14))), 1},
      {"header cut short", jpegWith(segment(0xE1, std::string("Exif\0\0II\x2A\0\x08", 11))), 1},
      {"IFD0 past the segment",
       jpegWith(Tiff().number(1, 2).entry(0x0112, 3, 1, 6).exif().replace(14, 1, "\x40")), 1},
      {"IFD0 at a huge offset",
       jpegWith(
           Tiff().number(1, 2).entry(0x0112, 3, 1, 6).exif().replace(14, 4, "\xF8\xFF\xFF\xFF")),
       1},
      {"more entries than the segment holds",
       jpegWith(Tiff().number(9, 2).entry(0x0100, 4, 1, 6).exif()), 1},
      // The entry ends past its segment's end, inside the next segment of the file.
      {"entry cut by the segment's end",
       jpegWith(Tiff()
                    .number(1, 2)
                    .entry(0x0112, 3, 1, 6)
                    .exif()
                    .replace(2, 2, std::string("\x00\x1D", 2)) +
                segment(0xE2, std::string(16, '\x06'))),
       1},
      // Only IFD0 counts: neither the next IFD nor the Exif IFD is followed.
      {"in IFD1",
       jpegWith(Tiff()
                    .number(1, 2)
                    .entry(0x0100, 4, 1, 6)
                    .number(26, 4)
                    .number(1, 2)
                    .entry(0x0112, 3, 1, 6)
                    .number(0, 4)
                    .exif()),
       1},
      {"in the Exif IFD",
       jpegWith(Tiff()
                    .number(1, 2)
                    .entry(0x8769, 4, 1, 26)
                    .number(0, 4)
                    .number(1, 2)
                    .entry(0x0112, 3, 1, 6)
                    .number(0, 4)
                    .exif()),
       1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orientationOf(c.jpeg), c.expected) << c.name;
  }
}

// A 3 x 2 picture whose pixels are the letters a to f, row by row, in their red value.
RgbPicture lettersPicture() {
  RgbPicture picture{3, 2, {}};
  for (const char letter : std::string("abcdef")) {
    picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(letter), 0, 0});
  }
  return picture;
}

// The picture's letters, rows separated by "/".
std::string lettersOf(const RgbPicture& picture) {
  std::string letters;
  for (int y = 0; y < picture.height; ++y) {
    letters += y > 0 ? "/" : "";
    for (int x = 0; x < picture.width; ++x) {
      // Only the red byte is read: in a picture 3 wide, column 1 of row 1 is pixel 4, byte 12, the
      // letter e.
      letters += static_cast<char>(picture.pixels[(y * picture.width + x) * 3]);
    }
  }
  return letters;
}

// The index into `shown` is the orientation; 0 and 9 lie outside the valid range and must leave
// the picture as stored. For 6 the walk starts at pixel 3 (d) and steps back 3 to a, giving "da"
// as the first row.
TEST(OrientPicture, TurnsAndMirrorsAsEachOrientationSays) {
  // Stored as "abc/def"; shown as a camera that recorded each orientation means it.
  const char* const shown[] = {"abc/def",  "abc/def",  "cba/fed",  "fed/cba",  "def/abc",
                               "ad/be/cf", "da/eb/fc", "fc/eb/da", "cf/be/ad", "abc/def"};
  for (int orientation = 0; orientation <= 9; ++orientation) {
    const RgbPicture turned = orientPicture(lettersPicture(), orientation);
    EXPECT_EQ(lettersOf(turned), shown[orientation]) << "orientation " << orientation;
    EXPECT_EQ(turned.width, swapsSides(orientation) ? 2 : 3);
    // 3 x 2 pixels of 3 bytes each, whichever side is the width.
    EXPECT_EQ(turned.pixels.size(), 18u);
  }
}

}  // namespace
}  // namespace jotfeed
