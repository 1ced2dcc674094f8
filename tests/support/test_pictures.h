// Small pictures made by the tests themselves, written with the codec libraries, and a few
// readers for checking what a thumbnail came out as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "codecs/image_library.h"

namespace jotfeed {

inline void PrintTo(const PictureSize& size, std::ostream* out) {
  *out << size.width << 'x' << size.height;
}

struct TestColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// Pixels of a picture, `channels` bytes each (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA), in rows
// from top to bottom.
struct TestPixels {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> bytes;
};

TestPixels solidPixels(int width, int height, TestColour colour);
// Red rises from left to right, green from top to bottom, blue stays 128: no two neighbours
// alike, so a wrong crop, offset or mirror shows.
TestPixels gradientPixels(int width, int height);

// JPEG, 4:2:0 unless the pixels are grey (1 channel); baseline unless `progressive`.
void writeTestJpeg(const std::string& path, const TestPixels& pixels, int quality = 95,
                   bool progressive = false);
void writeTestJpeg(const std::string& path, int width, int height, TestColour colour);
void writeGreyJpeg(const std::string& path, int width, int height, std::uint8_t grey);
void writeProgressiveJpeg(const std::string& path, int width, int height, TestColour colour);
// A CMYK JPEG of one ink mix (amounts 0..255, 255 = full ink), stored as print software stores
// it: inverted values (255 - ink) with the Adobe marker the codec writes for CMYK.
void writeCmykJpeg(const std::string& path, int width, int height, std::uint8_t cyan,
                   std::uint8_t magenta, std::uint8_t yellow, std::uint8_t black);
// A flat progressive JPEG of 1 (grey) or 4 (CMYK) components built byte by byte, in `scans`
// scans: one DC scan per component, then scans of one coefficient each, refined a bit at a
// time. Every coefficient is zero, so an AC scan takes a few bytes however large the picture,
// and a DC scan one bit per 8x8 block. More than 500 scans the decoder refuses by itself.
void writeFlatProgressiveJpeg(const std::string& path, int width, int height, int components,
                              int scans);

// PNG of 8-bit samples (or 16-bit ones, each value v written as v * 257), optionally Adam7
// interlaced, optionally with a gAMA chunk of the given gamma (0 writes none).
void writeTestPng(const std::string& path, const TestPixels& pixels, bool sixteenBit = false,
                  bool interlaced = false, double gamma = 0);
void writeTestPng(const std::string& path, int width, int height, TestColour colour);
// An RGBA PNG: the left half `colour` opaque, the right half `colour` at `alpha`.
void writeAlphaPng(const std::string& path, int width, int height, TestColour colour,
                   std::uint8_t alpha);
// A palette PNG with a tRNS chunk: the left half `colour`, the right half a fully transparent
// palette entry (black under its transparency).
void writePalettePng(const std::string& path, int width, int height, TestColour colour);

// A 1-bit palette PNG of one colour whose palette entry is half transparent, so that it decodes
// to four bytes a pixel; written from one row, it costs next to nothing to make or store at any
// size.
void writeOneBitPng(const std::string& path, int width, int height, bool interlaced);

// A small valid PNG whose header claims `width` x `height` pixels instead, with the header's
// checksum made to fit, so that nothing but the claimed size can make a reader refuse it.
void writePngClaimingSize(const std::string& path, std::uint32_t width, std::uint32_t height);

// A GIF as the format stores it: a logical screen, a global palette, and frames that each
// cover a rectangle of the screen with palette indices.
struct TestGifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width * height, rows top to bottom
  int transparentIndex = -1;          // -1: no graphic control block
  bool interlaced = false;
  std::vector<TestColour> localPalette;  // empty: the global one
};
struct TestGif {
  int width = 0;
  int height = 0;
  std::vector<TestColour> palette;  // at most 256 colours
  std::vector<TestGifFrame> frames;
};
void writeTestGif(const std::string& path, const TestGif& gif);
// One frame covering the screen in `colour`.
void writeTestGif(const std::string& path, int width, int height, TestColour colour);
// One frame in `colour` whose right half is the transparent index.
void writeTransparentGif(const std::string& path, int width, int height, TestColour colour);
// One frame per colour, each covering the whole screen.
void writeAnimatedGif(const std::string& path, int width, int height,
                      const std::vector<TestColour>& frames);

// An Exif APP1 segment (marker, length and payload) as phones write one: IFD0 with the
// maker's name, the orientation tag holding `orientation` and a link to the Exif IFD, in the
// given byte order.
std::string exifSegment(int orientation, bool bigEndian = false);
// Puts `segment` right after the start marker of the JPEG file at `path`, where phones put
// their Exif data.
void insertJpegSegment(const std::string& path, const std::string& segment);
// Four quarters of their own colours, top left red, top right green, bottom left blue and
// bottom right white: a turn or a mirror shows in the corners.
TestPixels quarterPixels(int width, int height);

// Width and height from a JPEG file's header; {0, 0} when it is not a readable JPEG.
PictureSize jpegSize(const std::string& path);
// A JPEG file decoded to RGB (3 channels); an empty picture when it cannot be decoded.
TestPixels readJpegPixels(const std::string& path);
// The RGB pixel at column x, row y (from 0).
TestColour pixelAt(const TestPixels& pixels, int x, int y);

// Cuts a file to its first `keptBytes` bytes.
void truncateFile(const std::string& path, std::size_t keptBytes);

}  // namespace jotfeed
