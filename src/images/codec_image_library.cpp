#include "images/codec_image_library.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "images/scaler.h"

namespace jotfeed {

namespace {

// A picture larger than this is refused from its header, before any pixel is decoded.
constexpr std::int64_t kMaxPixels = 200'000'000;
// Files are read whole; nothing near this size can be a picture within the pixel limit.
constexpr long kMaxFileBytes = 1L << 30;

constexpr int kJpegQuality = 70;

enum class PictureKind { Jpeg, Png, Gif, Other };

struct FileBytes {
  std::unique_ptr<unsigned char[]> data;
  std::size_t size = 0;
};

std::optional<FileBytes> readPictureFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return std::nullopt;  // such a path names nothing
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  std::optional<FileBytes> result;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    size = std::ftell(file);
  }
  if (size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
    FileBytes bytes{std::make_unique_for_overwrite<unsigned char[]>(size),
                    static_cast<std::size_t>(size)};
    if (std::fread(bytes.data.get(), 1, bytes.size, file) == bytes.size) {
      result = std::move(bytes);
    }
  }
  std::fclose(file);
  return result;
}

PictureKind sniffKind(const FileBytes& bytes) {
  const unsigned char* b = bytes.data.get();
  if (bytes.size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    return PictureKind::Jpeg;
  }
  if (bytes.size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) {
    return PictureKind::Png;
  }
  if (bytes.size >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
    return PictureKind::Gif;
  }
  return PictureKind::Other;
}

bool isWithinLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// Sample over white: out = a * c + (1 - a) * 255, in stored (sRGB) values, rounded.
std::uint8_t flattenOnWhite(unsigned value, unsigned alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// ---- JPEG ------------------------------------------------------------------------------------

struct TurboJpegHandles {
  tjhandle decompressor = nullptr;
  tjhandle compressor = nullptr;
  ~TurboJpegHandles() {
    if (decompressor != nullptr) {
      tjDestroy(decompressor);
    }
    if (compressor != nullptr) {
      tjDestroy(compressor);
    }
  }
  tjhandle decompress() {
    if (decompressor == nullptr) {
      decompressor = tjInitDecompress();
    }
    return decompressor;
  }
  tjhandle compress() {
    if (compressor == nullptr) {
      compressor = tjInitCompress();
    }
    return compressor;
  }
  // A header that fails to read leaves the decompressor inside that header (the library does
  // not abort it), and every later picture would then fail too: after a failure the next
  // picture gets a fresh decompressor.
  void discardDecompressor() {
    if (decompressor != nullptr) {
      tjDestroy(decompressor);
      decompressor = nullptr;
    }
  }
};

struct JpegHeader {
  int width = 0;
  int height = 0;
  int colourspace = 0;
};

std::optional<JpegHeader> readJpegHeader(tjhandle handle, const FileBytes& bytes) {
  JpegHeader header;
  int subsampling = 0;
  if (handle == nullptr ||
      tjDecompressHeader3(handle, bytes.data.get(), bytes.size, &header.width, &header.height,
                          &subsampling, &header.colourspace) != 0) {
    return std::nullopt;
  }
  if (!isWithinLimit(header.width, header.height)) {
    return std::nullopt;
  }
  return header;
}

// True when an Adobe APP14 segment comes before the first scan. Print software that writes it
// stores CMYK inverted (255 means no ink).
bool hasAdobeMarker(const FileBytes& bytes) {
  const unsigned char* b = bytes.data.get();
  std::size_t at = 2;
  while (at + 4 <= bytes.size) {
    if (b[at] != 0xFF) {
      return false;
    }
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) {
      return false;  // start of scan or end of picture
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(b[at + 2]) << 8) | b[at + 3];
    if (marker == 0xEE && length >= 7 && at + 9 <= bytes.size &&
        std::memcmp(b + at + 4, "Adobe", 5) == 0) {
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// The smallest DCT scale M/8 whose result is still at least the target on both sides.
int chooseDctEighths(const JpegHeader& header, PictureSize target) {
  for (int eighths = 1; eighths < 8; ++eighths) {
    const std::int64_t width = (static_cast<std::int64_t>(header.width) * eighths + 7) / 8;
    const std::int64_t height = (static_cast<std::int64_t>(header.height) * eighths + 7) / 8;
    if (width >= target.width && height >= target.height) {
      return eighths;
    }
  }
  return 8;
}

constexpr int kJpegDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

std::optional<RgbPicture> decodeJpeg(tjhandle handle, const FileBytes& bytes, PictureSize target) {
  const std::optional<JpegHeader> header = readJpegHeader(handle, bytes);
  if (!header) {
    return std::nullopt;
  }
  const int eighths = chooseDctEighths(*header, target);
  RgbPicture picture;
  picture.width = (header->width * eighths + 7) / 8;
  picture.height = (header->height * eighths + 7) / 8;
  const std::size_t pixelCount = static_cast<std::size_t>(picture.width) * picture.height;
  const bool cmyk = header->colourspace == TJCS_CMYK || header->colourspace == TJCS_YCCK;
  if (!cmyk) {
    picture.pixels.resize(pixelCount * 3);
    // A warning (a truncated or damaged picture) stops the decoding and fails it.
    if (tjDecompress2(handle, bytes.data.get(), bytes.size, picture.pixels.data(), picture.width, 0,
                      picture.height, TJPF_RGB, kJpegDecodeFlags) != 0) {
      return std::nullopt;
    }
    return picture;
  }
  std::vector<std::uint8_t> inks(pixelCount * 4);
  if (tjDecompress2(handle, bytes.data.get(), bytes.size, inks.data(), picture.width, 0,
                    picture.height, TJPF_CMYK, kJpegDecodeFlags) != 0) {
    return std::nullopt;
  }
  // Each channel is (255 - ink) * (255 - black) / 255; inverted files already hold 255 - ink.
  const unsigned flip = hasAdobeMarker(bytes) ? 0 : 255;
  picture.pixels.resize(pixelCount * 3);
  for (std::size_t i = 0; i < pixelCount; ++i) {
    const unsigned white = flip ^ inks[i * 4 + 3];
    for (int c = 0; c < 3; ++c) {
      const unsigned colour = flip ^ inks[i * 4 + c];
      picture.pixels[i * 3 + c] = static_cast<std::uint8_t>((colour * white + 127) / 255);
    }
  }
  return picture;
}

// ---- PNG -------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp. Each function that calls setjmp below holds only plain
// values and pointers, so a jump never skips a destructor.

struct PngSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t at;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) {
    png_error(png, "truncated");
  }
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) {
  std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

class PngReader {
 public:
  explicit PngReader(const FileBytes& bytes) : source_{bytes.data.get(), bytes.size, 0} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png_ != nullptr) {
      info_ = png_create_info_struct(png_);
    }
    if (info_ != nullptr) {
      png_set_read_fn(png_, &source_, readPngBytes);
    }
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  PngSource source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

struct PngLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;  // 3 or 4 after the transformations
  png_size_t rowBytes = 0;
  bool interlaced = false;
};

bool readPngInfo(png_structp png, png_infop info, PngLayout* layout) {
  if (png == nullptr || info == nullptr) {
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  return true;
}

// Every kind of PNG becomes 8-bit RGB or RGBA. The stored values are taken as sRGB: a gAMA
// chunk changes nothing.
bool preparePngRows(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand(png);
  png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
  layout->interlaced = png_set_interlace_handling(png) > 1;
  png_read_update_info(png, info);
  layout->channels = png_get_channels(png, info);
  layout->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool readPngRowsInOrder(png_structp png, png_bytep row, png_uint_32 height, RowScaler* scaler,
                        void (*deliver)(RowScaler*, png_const_bytep, void*), void* context) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row, nullptr);
    deliver(scaler, row, context);
  }
  return true;
}

bool readPngImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  return true;
}

struct PngRowContext {
  int channels;
  png_uint_32 width;
  std::vector<std::uint8_t>* rgb;
};

void deliverPngRow(RowScaler* scaler, png_const_bytep row, void* context) {
  const PngRowContext& c = *static_cast<PngRowContext*>(context);
  if (c.channels == 3) {
    scaler->addRow(row);
    return;
  }
  std::uint8_t* out = c.rgb->data();
  for (png_uint_32 x = 0; x < c.width; ++x) {
    const unsigned alpha = row[x * 4 + 3];
    out[x * 3] = flattenOnWhite(row[x * 4], alpha);
    out[x * 3 + 1] = flattenOnWhite(row[x * 4 + 1], alpha);
    out[x * 3 + 2] = flattenOnWhite(row[x * 4 + 2], alpha);
  }
  scaler->addRow(out);
}

std::optional<PictureSize> readPngSize(const FileBytes& bytes) {
  PngReader reader(bytes);
  PngLayout layout;
  if (!readPngInfo(reader.png(), reader.info(), &layout) ||
      !isWithinLimit(layout.width, layout.height)) {
    return std::nullopt;
  }
  return PictureSize{static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

std::optional<RgbPicture> decodePng(const FileBytes& bytes, PictureSize target) {
  PngReader reader(bytes);
  PngLayout layout;
  if (!readPngInfo(reader.png(), reader.info(), &layout) ||
      !isWithinLimit(layout.width, layout.height) ||
      !preparePngRows(reader.png(), reader.info(), &layout) ||
      (layout.channels != 3 && layout.channels != 4) ||
      layout.rowBytes != static_cast<png_size_t>(layout.width) * layout.channels) {
    return std::nullopt;
  }
  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  RowScaler scaler(width, height, target.width, target.height);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3);
  PngRowContext context{layout.channels, layout.width, &rgb};
  if (!layout.interlaced) {
    std::vector<png_byte> row(layout.rowBytes);
    if (!readPngRowsInOrder(reader.png(), row.data(), layout.height, &scaler, deliverPngRow,
                            &context)) {
      return std::nullopt;
    }
    return scaler.finish();
  }
  // Interlaced rows fill in over seven passes, so the whole picture is held once.
  std::vector<png_byte> image(layout.rowBytes * layout.height);
  std::vector<png_bytep> rows(layout.height);
  for (png_uint_32 y = 0; y < layout.height; ++y) {
    rows[y] = image.data() + y * layout.rowBytes;
  }
  if (!readPngImage(reader.png(), rows.data())) {
    return std::nullopt;
  }
  for (png_bytep row : rows) {
    deliverPngRow(&scaler, row, &context);
  }
  return scaler.finish();
}

// ---- GIF -------------------------------------------------------------------------------------

struct GifSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t at;
};

int readGifBytes(GifFileType* gif, GifByteType* out, int count) {
  GifSource* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t left = source->size - source->at;
  const std::size_t taken = static_cast<std::size_t>(count) < left ? count : left;
  std::memcpy(out, source->data + source->at, taken);
  source->at += taken;
  return static_cast<int>(taken);
}

class GifReader {
 public:
  explicit GifReader(const FileBytes& bytes) : source_{bytes.data.get(), bytes.size, 0} {
    int error = 0;
    gif_ = DGifOpen(&source_, readGifBytes, &error);
  }
  ~GifReader() {
    if (gif_ != nullptr) {
      int error = 0;
      DGifCloseFile(gif_, &error);
    }
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  GifFileType* gif() const { return gif_; }

 private:
  GifSource source_;
  GifFileType* gif_ = nullptr;
};

std::optional<PictureSize> readGifSize(GifFileType* gif) {
  if (gif == nullptr || !isWithinLimit(gif->SWidth, gif->SHeight)) {
    return std::nullopt;
  }
  return PictureSize{gif->SWidth, gif->SHeight};
}

// Reads records up to the first image's descriptor, noting the transparent index of the
// graphic control block before it. False when the file ends or fails first.
bool findFirstGifImage(GifFileType* gif, int* transparentIndex) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      return false;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      return DGifGetImageDesc(gif) != GIF_ERROR;
    }
    if (type != EXTENSION_RECORD_TYPE) {
      return false;  // the end, before any image
    }
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
      return false;
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        *transparentIndex = control.TransparentColor;
      }
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
        return false;
      }
    }
  }
}

std::optional<RgbPicture> decodeGif(const FileBytes& bytes, PictureSize target) {
  GifReader reader(bytes);
  GifFileType* gif = reader.gif();
  const std::optional<PictureSize> screen = readGifSize(gif);
  int transparentIndex = NO_TRANSPARENT_COLOR;
  if (!screen || !findFirstGifImage(gif, &transparentIndex)) {
    return std::nullopt;
  }
  const GifImageDesc& image = gif->Image;
  const ColorMapObject* colours = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
  if (colours == nullptr || image.Width <= 0 || image.Height <= 0 ||
      !isWithinLimit(image.Width, image.Height)) {
    return std::nullopt;
  }
  // All indices of the image, in display order; an interlaced image stores its rows in four
  // passes.
  std::vector<GifPixelType> indices(static_cast<std::size_t>(image.Width) * image.Height);
  const int starts[] = {0, 4, 2, 1};
  const int steps[] = {8, 8, 4, 2};
  const int passes = image.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int step = image.Interlace ? steps[pass] : 1;
    for (int y = image.Interlace ? starts[pass] : 0; y < image.Height; y += step) {
      if (DGifGetLine(gif, &indices[static_cast<std::size_t>(y) * image.Width], image.Width) ==
          GIF_ERROR) {
        return std::nullopt;
      }
    }
  }
  // The canvas is the logical screen: white where the image does not reach and where its
  // pixels are transparent.
  RowScaler scaler(screen->width, screen->height, target.width, target.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(screen->width) * 3);
  for (int y = 0; y < screen->height; ++y) {
    std::fill(row.begin(), row.end(), 255);
    const int imageY = y - image.Top;
    if (imageY >= 0 && imageY < image.Height) {
      const GifPixelType* line = &indices[static_cast<std::size_t>(imageY) * image.Width];
      for (int x = 0; x < image.Width; ++x) {
        const int canvasX = image.Left + x;
        if (canvasX >= screen->width) {
          break;
        }
        const int index = line[x];
        if (index == transparentIndex) {
          continue;
        }
        const GifColorType colour =
            index < colours->ColorCount ? colours->Colors[index] : GifColorType{0, 0, 0};
        row[canvasX * 3] = colour.Red;
        row[canvasX * 3 + 1] = colour.Green;
        row[canvasX * 3 + 2] = colour.Blue;
      }
    }
    scaler.addRow(row.data());
  }
  return scaler.finish();
}

// ---- Encoding --------------------------------------------------------------------------------

struct TurboJpegFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Baseline JPEG, 4:2:0, quality 70, nothing but the picture; compressed in memory first so
// that a failure leaves no file behind.
bool writeJpeg(tjhandle handle, const RgbPicture& picture, const std::string& target) {
  if (handle == nullptr || target.find('\0') != std::string::npos) {
    return false;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(handle, picture.pixels.data(), picture.width, 0, picture.height,
                                 TJPF_RGB, &buffer, &size, TJSAMP_420, kJpegQuality, 0);
  const std::unique_ptr<unsigned char, TurboJpegFree> owned(buffer);
  if (status != 0) {
    return false;
  }
  std::error_code ignored;
  const bool existedBefore =
      std::filesystem::exists(std::filesystem::symlink_status(target, ignored));
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(buffer, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) {
    // A full disk or a file size limit cut the file short; a partial thumbnail must not stay.
    // Only a file this call created is taken back, never one that was there before.
    if (!existedBefore) {
      std::remove(target.c_str());
    }
    return false;
  }
  return true;
}

}  // namespace

struct CodecImageLibrary::State {
  TurboJpegHandles turboJpeg;
  // The last file read by pictureSize, so that the thumbnail of the same path reads it once.
  std::string cachedPath;
  std::optional<FileBytes> cachedBytes;

  std::optional<FileBytes> takeBytes(const std::string& path) {
    std::optional<FileBytes> bytes;
    if (cachedBytes && cachedPath == path) {
      bytes = std::move(cachedBytes);
    } else {
      bytes = readPictureFile(path);
    }
    cachedBytes.reset();
    cachedPath.clear();
    return bytes;
  }
};

CodecImageLibrary::CodecImageLibrary() : state_(std::make_unique<State>()) {}
CodecImageLibrary::~CodecImageLibrary() = default;

std::optional<PictureSize> CodecImageLibrary::pictureSize(const std::string& path) {
  std::optional<FileBytes> bytes;
  try {
    bytes = state_->takeBytes(path);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!bytes) {
    return std::nullopt;
  }
  std::optional<PictureSize> size;
  switch (sniffKind(*bytes)) {
    case PictureKind::Jpeg:
      if (const auto header = readJpegHeader(state_->turboJpeg.decompress(), *bytes)) {
        size = PictureSize{header->width, header->height};
      } else {
        state_->turboJpeg.discardDecompressor();
      }
      break;
    case PictureKind::Png:
      size = readPngSize(*bytes);
      break;
    case PictureKind::Gif:
      size = readGifSize(GifReader(*bytes).gif());
      break;
    case PictureKind::Other:
      break;
  }
  if (size) {
    state_->cachedPath = path;
    state_->cachedBytes = std::move(bytes);
  }
  return size;
}

bool CodecImageLibrary::writeJpegThumbnail(const std::string& path, const std::string& target,
                                           PictureSize size) {
  if (size.width < 1 || size.height < 1) {
    return false;
  }
  // A picture within the pixel limit may still need more memory than there is; that picture
  // cannot be read, and the run goes on.
  try {
    const std::optional<FileBytes> bytes = state_->takeBytes(path);
    if (!bytes) {
      return false;
    }
    std::optional<RgbPicture> picture;
    switch (sniffKind(*bytes)) {
      case PictureKind::Jpeg:
        picture = decodeJpeg(state_->turboJpeg.decompress(), *bytes, size);
        if (!picture) {
          state_->turboJpeg.discardDecompressor();
        }
        if (picture && (picture->width != size.width || picture->height != size.height)) {
          picture = scalePicture(*picture, size.width, size.height);
        }
        break;
      case PictureKind::Png:
        picture = decodePng(*bytes, size);
        break;
      case PictureKind::Gif:
        picture = decodeGif(*bytes, size);
        break;
      case PictureKind::Other:
        break;
    }
    return picture && writeJpeg(state_->turboJpeg.compress(), *picture, target);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace jotfeed
