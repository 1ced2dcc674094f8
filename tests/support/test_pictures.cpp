/*
 * Writes JPEG, PNG and GIF pictures with known pixels and reads JPEGs back for comparison. The
 * pixel makers fill a TestPixels, which writeTestJpeg and writeTestPng check and encode, and
 * several simpler writers are built on those two. Other files are assembled or altered byte by
 * byte: a progressive JPEG with a chosen number of scans, a PNG whose header claims another size,
 * an Exif segment put into a finished JPEG. Failed writes throw, while jpegSize and readJpegPixels
 * answer a failure with an empty result.
 */
#include "support/test_pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "support/temp_dir.h"

namespace jotfeed {

namespace {

void writeBytes(const std::string& path, const unsigned char* bytes, unsigned long size) {
  writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes), size));
}

void compressJpeg(const std::string& path, const unsigned char* pixels, int width, int height,
                  int pixelFormat, int subsampling, int quality, int flags) {
  tjhandle handle = tjInitCompress();
  // Starting from null lets TurboJPEG allocate the output itself, which is why tjFree releases it.
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  // The 0 after the width is the row pitch and means rows packed without gaps.
  const int status = tjCompress2(handle, pixels, width, 0, height, pixelFormat, &jpeg, &jpegSize,
                                 subsampling, quality, flags);
  if (status == 0) {
    writeBytes(path, jpeg, jpegSize);
  }
  tjFree(jpeg);
  tjDestroy(handle);
  // The encoder's failure is reported only after its buffer and handle have been released.
  if (status != 0) {
    throw std::runtime_error("cannot write the test JPEG " + path);
  }
}

[[noreturn]] void onPngWriteError(png_structp png, png_const_charp) {
  // libpng does not allow an error handler to return, so this jumps back to the setjmp in
  // writePngRows, which cleans up and returns false.
  std::longjmp(png_jmpbuf(png), 1);
}

// Writes prepared rows; no object with a destructor lives between setjmp and the png calls.
bool writePngRows(const char* path, int width, int height, int bitDepth, int colourType,
                  bool interlaced, double gamma, const png_color* palette, int paletteSize,
                  const png_byte* transparency, int transparencySize, png_bytepp rows) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngWriteError, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in a later png call lands here with a nonzero value. The variables used for cleaning
  // up were set before setjmp and are not changed between it and those calls, so they still hold
  // their values after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The optional chunks have to be set before png_write_info, which writes them ahead of the
  // pixels. A null pointer or a gamma of 0 leaves its chunk out.
  if (palette != nullptr) {
    png_set_PLTE(png, info, palette, paletteSize);
  }
  if (transparency != nullptr) {
    png_set_tRNS(png, info, transparency, transparencySize, nullptr);
  }
  if (gamma > 0) {
    png_set_gAMA(png, info, gamma);
  }
  png_write_info(png, info);
  // For an interlaced picture png_write_image makes the seven passes itself, so the caller gives
  // plain rows in either case.
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a full disk may show up only here and must count as
  // a failure.
  return std::fclose(file) == 0;
}

// Turns one block of bytes into the row pointers libpng wants and throws if writing fails.
// `rowBytes` is the distance from one row to the next, and `bytes` must reach to the end of the
// last row. Empty palette and transparency vectors are passed on as null, which leaves out their
// chunks.
void writePng(const std::string& path, int width, int height, int bitDepth, int colourType,
              std::vector<std::uint8_t>& bytes, std::size_t rowBytes, bool interlaced = false,
              double gamma = 0, const std::vector<png_color>& palette = {},
              const std::vector<png_byte>& transparency = {}) {
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = bytes.data() + y * rowBytes;
  }
  if (!writePngRows(path.c_str(), width, height, bitDepth, colourType, interlaced, gamma,
                    palette.empty() ? nullptr : palette.data(), static_cast<int>(palette.size()),
                    transparency.empty() ? nullptr : transparency.data(),
                    static_cast<int>(transparency.size()), rows.data())) {
    throw std::runtime_error("cannot write the test PNG " + path);
  }
}

ColorMapObject* makeGifPalette(const std::vector<TestColour>& colours) {
  // A GIF colour table has a power of two entries, at least 2. Three colours give a size of 4,
  // with the spare entry black.
  int size = 2;
  while (size < static_cast<int>(colours.size())) {
    size *= 2;
  }
  std::vector<GifColorType> entries(size, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    entries[i] = {colours[i].red, colours[i].green, colours[i].blue};
  }
  // giflib copies the entries, so the local vector may go; the caller frees the map with
  // GifFreeMapObject.
  return GifMakeMapObject(size, entries.data());
}

// Writes one frame: an optional control block, the image descriptor, then the lines. The control
// block applies to the image after it, so it must come first. A negative transparentIndex means no
// transparency and no block. False is returned at the first giflib error, and closing the file is
// left to the caller.
bool putGifFrame(GifFileType* gif, const TestGifFrame& frame) {
  if (frame.transparentIndex >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = frame.transparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
        GIF_ERROR) {
      return false;
    }
  }
  // Null makes the frame use the picture's global palette.
  ColorMapObject* local = frame.localPalette.empty() ? nullptr : makeGifPalette(frame.localPalette);
  const int status = EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                      frame.interlaced, local);
  // EGifPutImageDesc keeps its own copy of the map, so ours is freed whether it succeeded or not.
  GifFreeMapObject(local);
  if (status == GIF_ERROR) {
    return false;
  }
  // giflib writes lines in the order they are given and does not reorder them for interlacing. For
  // a height of 8 the four passes give rows 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
  std::vector<int> order;
  if (frame.interlaced) {
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = starts[pass]; y < frame.height; y += steps[pass]) {
        order.push_back(y);
      }
    }
  } else {
    for (int y = 0; y < frame.height; ++y) {
      order.push_back(y);
    }
  }
  // EGifPutLine takes a writable line, so each row is copied out of the const frame. `indices`
  // must hold width times height entries.
  std::vector<GifPixelType> line(frame.width);
  for (int y : order) {
    std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                line.begin());
    if (EGifPutLine(gif, line.data(), frame.width) == GIF_ERROR) {
      return false;
    }
  }
  return true;
}

// The checksum of a PNG chunk (CRC-32 as zlib computes it) over its type and data.
std::uint32_t pngChunkCrc(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      // The subtraction gives all ones when the lowest bit is set and 0 otherwise, so the
      // polynomial is applied only for a set bit, without a branch.
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
  }
  return crc ^ 0xffffffffu;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  // The shifts are 24, 16, 8 and 0, so 0x00000140 is stored as 00 00 01 40. The four bytes are
  // overwritten in place and must already exist.
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
  }
}

// Bits of entropy-coded data, most significant first, with a 0 stuffed after every 0xFF byte.
class JpegBits {
 public:
  void put(unsigned value, int count) {
    // Takes the lowest `count` bits of the value, the highest of them first. A count of 0 writes
    // nothing, which the end-of-band run of length 1 relies on.
    for (int bit = count - 1; bit >= 0; --bit) {
      byte_ = static_cast<unsigned char>(byte_ << 1 | ((value >> bit) & 1));
      if (++filled_ == 8) {
        flushByte();
      }
    }
  }
  // Pads the last byte with ones, as the format asks.
  std::string finish() {
    // Data that already ends on a byte boundary gets no padding.
    while (filled_ != 0) {
      put(1, 1);
    }
    // The bytes are moved out, so each JpegBits serves for one stretch of data.
    return std::move(bytes_);
  }

 private:
  void flushByte() {
    bytes_ += static_cast<char>(byte_);
    // Without the extra 0 a decoder would take the 0xFF for the start of a marker.
    if (byte_ == 0xFF) {
      bytes_ += '\0';
    }
    byte_ = 0;
    filled_ = 0;
  }
  std::string bytes_;
  unsigned char byte_ = 0;
  int filled_ = 0;
};

void appendSegment(std::string& jpeg, unsigned char marker, const std::string& payload) {
  // The length field counts its own two bytes but not the marker. The 65-byte quantization payload
  // below gets 67, written 00 43. With 16 bits for the length, a payload can have at most 65533
  // bytes.
  const std::size_t length = payload.size() + 2;
  jpeg += '\xFF';
  jpeg += static_cast<char>(marker);
  jpeg += static_cast<char>(length >> 8);
  jpeg += static_cast<char>(length & 0xFF);
  jpeg += payload;
}

std::string bigEndian16(int value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

}  // namespace

TestPixels solidPixels(int width, int height, TestColour colour) {
  TestPixels pixels{width, height, 3, {}};
  pixels.bytes.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    pixels.bytes.insert(pixels.bytes.end(), {colour.red, colour.green, colour.blue});
  }
  return pixels;
}

// Red rises from left to right and green from top to bottom, both from 0 to 255, over a constant
// blue. With a width of 5 the reds are 0, 63, 127, 191 and 255. A side of 1 gets 0, which avoids
// dividing by zero.
TestPixels gradientPixels(int width, int height) {
  TestPixels pixels{width, height, 3, {}};
  pixels.bytes.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.bytes.push_back(static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 0));
      pixels.bytes.push_back(static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 0));
      pixels.bytes.push_back(128);
    }
  }
  return pixels;
}

void writeTestJpeg(const std::string& path, const TestPixels& pixels, int quality,
                   bool progressive) {
  if (pixels.channels != 1 && pixels.channels != 3) {
    throw std::runtime_error("a test JPEG is grey or RGB");
  }
  // One channel is stored as a grey JPEG. RGB uses 4:2:0, which halves the colour resolution in
  // both directions, so colours next to a sharp edge do not come back exactly.
  const bool grey = pixels.channels == 1;
  compressJpeg(path, pixels.bytes.data(), pixels.width, pixels.height, grey ? TJPF_GRAY : TJPF_RGB,
               grey ? TJSAMP_GRAY : TJSAMP_420, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
}

void writeTestJpeg(const std::string& path, int width, int height, TestColour colour) {
  writeTestJpeg(path, solidPixels(width, height, colour));
}

void writeGreyJpeg(const std::string& path, int width, int height, std::uint8_t grey) {
  TestPixels pixels{width, height, 1, {}};
  pixels.bytes.assign(static_cast<std::size_t>(width) * height, grey);
  writeTestJpeg(path, pixels);
}

void writeProgressiveJpeg(const std::string& path, int width, int height, TestColour colour) {
  writeTestJpeg(path, solidPixels(width, height, colour), 95, true);
}

void writeCmykJpeg(const std::string& path, int width, int height, std::uint8_t cyan,
                   std::uint8_t magenta, std::uint8_t yellow, std::uint8_t black) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    // TurboJPEG's CMYK samples are inverted, 255 meaning no ink, while the parameters give amounts
    // of ink: 0 becomes 255 and 255 becomes 0.
    pixels.insert(
        pixels.end(),
        {static_cast<std::uint8_t>(255 - cyan), static_cast<std::uint8_t>(255 - magenta),
         static_cast<std::uint8_t>(255 - yellow), static_cast<std::uint8_t>(255 - black)});
  }
  compressJpeg(path, pixels.data(), width, height, TJPF_CMYK, TJSAMP_444, 95, 0);
}

// Builds a progressive JPEG by hand in which each coefficient is zero, so all samples decode to
// the middle value 128. Its scans carry almost no data, so a small file can ask for a great many
// of them. `scans` is an upper bound: there are 1 + 14 * 63 = 883 scans for each component, 2649
// for three.
void writeFlatProgressiveJpeg(const std::string& path, int width, int height, int components,
                              int scans) {
  // Sides are rounded up to whole 8x8 blocks: 20 x 10 pixels make 3 * 2 = 6. No component is
  // subsampled, so the count holds for each of them.
  const long long blocks = static_cast<long long>((width + 7) / 8) * ((height + 7) / 8);
  std::string jpeg = "\xFF\xD8";
  // Quantization table 0 with 8-bit entries, all 64 of them 1.
  appendSegment(jpeg, 0xDB, std::string(1, '\0') + std::string(64, '\1'));
  // The frame header has 8 bits per sample, then the height before the width. Each component has
  // its number counted from 1, sampling 1x1 and quantization table 0.
  std::string frame = std::string(1, '\x08') + bigEndian16(height) + bigEndian16(width);
  frame += static_cast<char>(components);
  for (int c = 0; c < components; ++c) {
    frame += {static_cast<char>(c + 1), '\x11', '\0'};
  }
  appendSegment(jpeg, 0xC2, frame);
  // DC: one code, "0", for a difference of 0. AC: the end-of-band runs 2^r (r = 0..14), four
  // bits each.
  std::string dcTable = std::string(1, '\x00') + '\x01' + std::string(15, '\0') + '\0';
  appendSegment(jpeg, 0xC4, dcTable);
  // The 16 counts say no codes of 1 to 3 bits, 15 codes of 4 bits and none longer. Codes are
  // handed out in counting order, so symbol r << 4 gets the code r, from 0000 to 1110. That is why
  // the run loop can write r itself in 4 bits.
  std::string acTable =
      std::string(1, '\x10') + std::string(3, '\0') + '\x0F' + std::string(12, '\0');
  for (int r = 0; r < 15; ++r) {
    acTable += static_cast<char>(r << 4);
  }
  appendSegment(jpeg, 0xC4, acTable);
  JpegBits dcBits;
  for (long long b = 0; b < blocks; ++b) {
    dcBits.put(0, 1);
  }
  const std::string dcData = dcBits.finish();
  JpegBits eobBits;
  // A run of blocks is sent as r, then r bits for what it exceeds 2^r by. Six blocks give r = 2
  // and a rest of 2, so the bits are 0010 10, and padding makes the byte 0x2B. The largest r is
  // 14, which limits one run to 32767 blocks.
  for (long long left = blocks; left > 0;) {
    const int run = static_cast<int>(std::min<long long>(left, 32767));
    const int r = std::bit_width(static_cast<unsigned>(run)) - 1;
    eobBits.put(r, 4);
    eobBits.put(run - (1 << r), r);
    left -= run;
  }
  const std::string eobData = eobBits.finish();
  int written = 0;
  // Writes a scan of a single component, or nothing once `scans` have been written. The last
  // payload byte holds the bit position of the previous scan in its high half and that of this one
  // in its low half.
  const auto addScan = [&](int component, int first, int last, int high, int low,
                           const std::string& data) {
    if (written < scans) {
      appendSegment(jpeg, 0xDA,
                    {'\x01', static_cast<char>(component + 1), '\0', static_cast<char>(first),
                     static_cast<char>(last), static_cast<char>(high << 4 | low)});
      jpeg += data;
      ++written;
    }
  };
  // A component's DC scan has to come before its AC scans.
  for (int c = 0; c < components; ++c) {
    addScan(c, 0, 0, 0, 0, dcData);
  }
  // Each coefficient alone, first with its low 13 bits left out, then one bit more per scan.
  for (int level = 0; level < 14; ++level) {
    // The first level goes from 0 to bit 13, the next from 13 to 12, and the last from 1 to 0. As
    // no coefficient ever becomes nonzero, refining scans need no correction bits and the same run
    // data fits all of them.
    const int low = 13 - level;
    for (int k = 1; k < 64; ++k) {
      for (int c = 0; c < components; ++c) {
        addScan(c, k, k, level == 0 ? 0 : low + 1, low, eobData);
      }
    }
  }
  jpeg += "\xFF\xD9";
  writeFile(path, jpeg);
}

void writeTestPng(const std::string& path, const TestPixels& pixels, bool sixteenBit,
                  bool interlaced, double gamma) {
  // Indexed by the number of channels, so entry 0 only fills the place. The check below keeps the
  // index within 1 to 4.
  const int colourTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                             PNG_COLOR_TYPE_RGB_ALPHA};
  if (pixels.channels < 1 || pixels.channels > 4) {
    throw std::runtime_error("a test PNG has 1 to 4 channels");
  }
  std::vector<std::uint8_t> bytes;
  if (sixteenBit) {
    for (std::uint8_t value : pixels.bytes) {
      bytes.insert(bytes.end(), {value, value});  // big-endian v * 257
    }
  } else {
    bytes = pixels.bytes;
  }
  // Ten RGB pixels take 30 bytes a row at 8 bits and 60 at 16.
  const std::size_t rowBytes =
      static_cast<std::size_t>(pixels.width) * pixels.channels * (sixteenBit ? 2 : 1);
  writePng(path, pixels.width, pixels.height, sixteenBit ? 16 : 8, colourTypes[pixels.channels],
           bytes, rowBytes, interlaced, gamma);
}

void writeTestPng(const std::string& path, int width, int height, TestColour colour) {
  writeTestPng(path, solidPixels(width, height, colour));
}

void writeAlphaPng(const std::string& path, int width, int height, TestColour colour,
                   std::uint8_t alpha) {
  TestPixels pixels{width, height, 4, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The left half is opaque and the rest has the given alpha. With an odd width the middle
      // column goes to the right: of 5 columns, 0 and 1 are opaque.
      const std::uint8_t a = x < width / 2 ? 255 : alpha;
      pixels.bytes.insert(pixels.bytes.end(), {colour.red, colour.green, colour.blue, a});
    }
  }
  writeTestPng(path, pixels);
}

void writePalettePng(const std::string& path, int width, int height, TestColour colour) {
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      indices.push_back(x < width / 2 ? 1 : 0);
    }
  }
  // Index 1 is the opaque colour for the left half, index 0 a fully transparent black for the
  // right. Transparency entries match palette entries by position.
  const std::vector<png_color> palette = {{0, 0, 0}, {colour.red, colour.green, colour.blue}};
  const std::vector<png_byte> transparency = {0, 255};
  writePng(path, width, height, 8, PNG_COLOR_TYPE_PALETTE, indices, width, false, 0, palette,
           transparency);
}

void writeOneBitPng(const std::string& path, int width, int height, bool interlaced) {
  // Every row is the one row of index 0: a row length of 0 makes them all point at it.
  std::vector<std::uint8_t> row((width + 7) / 8, 0);
  // Index 0 is the only colour, half transparent. Eight pixels share a byte, so a width of 10
  // needs 2 bytes, and the pixel memory stays at one row however tall the picture is.
  const std::vector<png_color> palette = {{40, 90, 200}};
  const std::vector<png_byte> transparency = {128};
  writePng(path, width, height, 1, PNG_COLOR_TYPE_PALETTE, row, 0, interlaced, 0, palette,
           transparency);
}

void writePngClaimingSize(const std::string& path, std::uint32_t width, std::uint32_t height) {
  // A real 64 x 64 picture is written first and only its header is changed, so the pixel data
  // still belong to the small size.
  writeTestPng(path, 64, 64, {0, 0, 0});
  std::string bytes = readFile(path);
  // After the 8-byte signature: the header chunk's length (4), its type "IHDR" (4), width (4),
  // height (4) and 5 more bytes of data, then its checksum over type and data.
  constexpr std::size_t kType = 12;
  constexpr std::size_t kChecksum = kType + 4 + 13;
  putBigEndian(bytes, kType + 4, width);
  putBigEndian(bytes, kType + 8, height);
  // Computed after both sizes are in place, or the header would fail its check. It covers 17
  // bytes, from offset 12 up to the checksum at 29.
  putBigEndian(bytes, kChecksum,
               pngChunkCrc(std::string_view(bytes).substr(kType, kChecksum - kType)));
  writeFile(path, bytes);
}

void writeTestGif(const std::string& path, const TestGif& picture) {
  int error = 0;
  // False here means that an existing file is overwritten rather than refused.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (gif == nullptr) {
    throw std::runtime_error("cannot create the test GIF " + path);
  }
  // Transparency needs the GIF89a version, and it must be chosen before the screen descriptor,
  // which writes the file header.
  EGifSetGifVersion(gif, true);
  ColorMapObject* palette = makeGifPalette(picture.palette);
  bool written = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, palette) != GIF_ERROR;
  GifFreeMapObject(palette);
  for (const TestGifFrame& frame : picture.frames) {
    // After the first failure the remaining frames are skipped, but the loop runs out so that the
    // file is still closed below.
    written = written && putGifFrame(gif, frame);
  }
  // The close stands first in the condition so that it runs even after a failed write; it also
  // releases `gif`.
  if (EGifCloseFile(gif, &error) == GIF_ERROR || !written) {
    throw std::runtime_error("cannot write the test GIF " + path);
  }
}

void writeTestGif(const std::string& path, int width, int height, TestColour colour) {
  TestGifFrame frame{0, 0, width, height, {}, -1, false, {}};
  // Index 0 is black and stays unused, while each pixel takes index 1, the colour.
  frame.indices.assign(static_cast<std::size_t>(width) * height, 1);
  writeTestGif(path, TestGif{width, height, {{0, 0, 0}, colour}, {frame}});
}

void writeTransparentGif(const std::string& path, int width, int height, TestColour colour) {
  TestGifFrame frame{0, 0, width, height, {}, 0, false, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Index 0 is the transparent one, so the right half shows through and the left half has the
      // colour.
      frame.indices.push_back(x < width / 2 ? 1 : 0);
    }
  }
  writeTestGif(path, TestGif{width, height, {{0, 0, 0}, colour}, {frame}});
}

void writeAnimatedGif(const std::string& path, int width, int height,
                      const std::vector<TestColour>& frames) {
  // The frame colours serve as the global palette, and frame i is filled with index i. Indices are
  // single bytes and a GIF palette ends at 256 colours, so that is also the limit for frames.
  TestGif gif{width, height, frames, {}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    TestGifFrame frame{0, 0, width, height, {}, -1, false, {}};
    frame.indices.assign(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(i));
    gif.frames.push_back(frame);
  }
  writeTestGif(path, gif);
}

PictureSize jpegSize(const std::string& path) {
  std::string bytes;
  // A file that cannot be read gives the same empty size as one whose header cannot be decoded, so
  // a test can check for either without catching anything.
  try {
    bytes = readFile(path);
  } catch (const std::exception&) {
    return {};
  }
  tjhandle handle = tjInitDecompress();
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  const int status =
      tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), &width, &height, &subsampling, &colourspace);
  tjDestroy(handle);
  return status == 0 ? PictureSize{width, height} : PictureSize{};
}

TestPixels readJpegPixels(const std::string& path) {
  const PictureSize size = jpegSize(path);
  // Width 0 is the sign that jpegSize found no usable picture.
  if (size.width == 0) {
    return {};
  }
  const std::string bytes = readFile(path);
  // The result has three channels even for a grey JPEG, because the decoder is asked for RGB.
  TestPixels pixels{size.width, size.height, 3, {}};
  pixels.bytes.resize(static_cast<std::size_t>(size.width) * size.height * 3);
  tjhandle handle = tjInitDecompress();
  const int status =
      tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    pixels.bytes.data(), size.width, 0, size.height, TJPF_RGB, 0);
  tjDestroy(handle);
  return status == 0 ? pixels : TestPixels{};
}

TestColour pixelAt(const TestPixels& pixels, int x, int y) {
  // In a picture 10 wide with 3 channels, x = 2 and y = 1 start at byte 36. Reading past the end
  // throws through at(), but an x beyond the width can land in the next row.
  const std::size_t at = (static_cast<std::size_t>(y) * pixels.width + x) * pixels.channels;
  // Grey, with or without alpha, is repeated as red, green and blue. Alpha is left out of the
  // result in all cases.
  if (pixels.channels < 3) {
    return {pixels.bytes.at(at), pixels.bytes.at(at), pixels.bytes.at(at)};
  }
  return {pixels.bytes.at(at), pixels.bytes.at(at + 1), pixels.bytes.at(at + 2)};
}

namespace {

// Appends `value` as `count` bytes in the given byte order.
void appendNumber(std::string& out, std::uint32_t value, int count, bool bigEndian) {
  for (int i = 0; i < count; ++i) {
    // In two bytes 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian order.
    const int shift = bigEndian ? 8 * (count - 1 - i) : 8 * i;
    out += static_cast<char>(value >> shift & 0xFF);
  }
}

}  // namespace

// Builds a whole APP1 segment around a small TIFF structure, ready for insertJpegSegment. The
// orientation is stored as given, without a range check, so a test can also ask for values outside
// 1 to 8.
std::string exifSegment(int orientation, bool bigEndian) {
  auto number = [&](std::string& out, std::uint32_t value, int count) {
    appendNumber(out, value, count, bigEndian);
  };
  std::string tiff = bigEndian ? "MM" : "II";
  number(tiff, 42, 2);
  number(tiff, 8, 4);  // IFD0 right after the header
  number(tiff, 3, 2);  // three entries
  // Offsets count from the start of the TIFF header: 8 for the header, 2 for the entry count, 36
  // for the entries and 4 for the next link make 50. The maker fills bytes 50 to 55, and the Exif
  // IFD starts at 56.
  const std::uint32_t afterIfd0 = 8 + 2 + 3 * 12 + 4;
  // TIFF wants the entries in rising order of their tags. Six characters do not fit the 4-byte
  // value field, so it holds an offset instead.
  number(tiff, 0x010F, 2);  // the maker, an ASCII text stored after the IFD
  number(tiff, 2, 2);
  number(tiff, 6, 4);
  number(tiff, afterIfd0, 4);
  number(tiff, 0x0112, 2);  // the orientation, one SHORT in the value field
  number(tiff, 3, 2);
  number(tiff, 1, 4);
  number(tiff, static_cast<std::uint32_t>(orientation), 2);
  // The short value takes the first two bytes of the field in either byte order; these two fill up
  // the rest.
  number(tiff, 0, 2);
  number(tiff, 0x8769, 2);  // the link to the Exif IFD, an empty one after the maker
  number(tiff, 4, 2);
  number(tiff, 1, 4);
  number(tiff, afterIfd0 + 6, 4);
  number(tiff, 0, 4);  // no IFD1
  // The length 6 takes in the closing zero byte, matching the count in the maker's entry.
  tiff += std::string("Phone", 6);
  number(tiff, 0, 2);  // the Exif IFD: no entries, no next IFD
  number(tiff, 0, 4);
  // The explicit length keeps both zero bytes, at which a plain C string would stop.
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xFF\xE1";
  // JPEG lengths are big-endian whatever order the TIFF part uses. Here 62 TIFF bytes and the
  // 6-byte prefix make 68, so the field holds 70.
  appendNumber(segment, static_cast<std::uint32_t>(payload.size() + 2), 2, true);
  return segment + payload;
}

void insertJpegSegment(const std::string& path, const std::string& segment) {
  std::string bytes = readFile(path);
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xD8") != 0) {
    throw std::runtime_error("not a JPEG file: " + path);
  }
  // The segment goes right behind the start marker and ahead of all others, so after two calls the
  // later segment comes first.
  bytes.insert(2, segment);
  writeFile(path, bytes);
}

TestPixels quarterPixels(int width, int height) {
  TestPixels pixels{width, height, 3, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      // Red and green lie above blue and white. The four corners all differ, so a turned or
      // mirrored picture can be told from the original. Odd sizes give the extra column to the
      // right and the extra row to the bottom.
      const TestColour colour = !bottom
                                    ? (right ? TestColour{0, 255, 0} : TestColour{255, 0, 0})
                                    : (right ? TestColour{255, 255, 255} : TestColour{0, 0, 255});
      pixels.bytes.push_back(colour.red);
      pixels.bytes.push_back(colour.green);
      pixels.bytes.push_back(colour.blue);
    }
  }
  return pixels;
}

void truncateFile(const std::string& path, std::size_t keptBytes) {
  // A count above the present size would lengthen the file with zeros instead, and a missing file
  // throws.
  std::filesystem::resize_file(path, keptBytes);
}

}  // namespace jotfeed
