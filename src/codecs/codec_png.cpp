// PNG through libpng: every kind of PNG becomes 8-bit RGB, flattened on white, and is scaled
// row by row as it is read.
//
// libpng reports errors by longjmp. Each function that calls setjmp below holds only plain
// values and pointers, so a jump never skips a destructor.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "codecs/codec_decoders.h"

namespace jotfeed {

namespace {

// `at` is the count of bytes already handed out. It never passes `size`, so `size - at` cannot
// wrap.
struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

// libpng expects exactly `count` bytes or an error, so a short read is not an option. The request
// is compared with what is left: with 100 bytes and `at` 90, asking for 20 fails because 20 > 10.
// png_error does not return, so the copy is never reached then.
void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) {
    png_error(png, "truncated");
  }
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

// libpng requires that its error handler never returns. The jump lands in the setjmp armed last,
// which must belong to a function still running; that is why each function below that reads
// through libpng arms its own.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
  std::longjmp(png_jmpbuf(png), 1);
}

// An empty handler replaces libpng's default one, which prints to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Owns the two libpng structs. Either may be null after construction, which readPngInfo checks.
// libpng keeps the address of `source_`, so a reader must not be copied, and the picture's bytes
// must outlive it.
class PngReader {
 public:
  explicit PngReader(PictureBytes bytes) : source_{bytes.data(), bytes.size(), 0} {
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

// Must come first: it reads the chunks ahead of the pixel data, and preparePngRows relies on them.
// Only width and height are filled in here.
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
  // Gray of 1, 2 or 4 bits is widened to 8 bits, so that every sample takes one byte.
  png_set_expand(png);
  png_set_tRNS_to_alpha(png);
  png_set_gray_to_rgb(png);
  // libpng returns the number of passes: 7 for an interlaced picture, 1 otherwise.
  layout->interlaced = png_set_interlace_handling(png) > 1;
  // Brings `info` in line with the transformations above. Asked earlier, channels and row bytes
  // would describe the stored format: an opaque 8-bit palette row of 100 pixels has 100 bytes, but
  // 300 once it is RGB.
  png_read_update_info(png, info);
  layout->channels = png_get_channels(png, info);
  layout->rowBytes = png_get_rowbytes(png, info);
  return true;
}

// `row` is one buffer overwritten by each read, so `deliver` has to use it before the next one.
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

// RGB rows go to the scaler as they are. RGBA rows are flattened into the shared `rgb` buffer
// first, which needs room for `width` * 3 bytes.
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

}  // namespace

std::optional<PictureSize> readPngSize(PictureBytes png) {
  PngReader reader(png);
  PngLayout layout;
  if (!readPngInfo(reader.png(), reader.info(), &layout) ||
      !isWithinPixelLimit(layout.width, layout.height)) {
    return std::nullopt;
  }
  return PictureSize{static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

std::optional<RgbPicture> decodePng(PictureBytes png, PictureSize size, DecodingRoom& room) {
  PngReader reader(png);
  PngLayout layout;
  // The order matters: the size is checked before any row is prepared, and the layout is complete
  // only after preparePngRows. The last two checks guard the indexing in deliverPngRow: 100 RGBA
  // pixels must take exactly 400 bytes.
  if (!readPngInfo(reader.png(), reader.info(), &layout) ||
      !isWithinPixelLimit(layout.width, layout.height) ||
      !preparePngRows(reader.png(), reader.info(), &layout) ||
      (layout.channels != 3 && layout.channels != 4) ||
      layout.rowBytes != static_cast<png_size_t>(layout.width) * layout.channels) {
    return std::nullopt;
  }
  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  // Interlaced rows fill in over seven passes, so the whole picture is held once; other
  // pictures are scaled row by row as they are read.
  const std::uint64_t wholePicture =
      layout.interlaced ? layout.rowBytes * static_cast<std::uint64_t>(layout.height + 1) : 0;
  const std::uint64_t rowBuffers = layout.rowBytes * 4 + static_cast<std::uint64_t>(width) * 3;
  // Room is taken before the scaler and buffers are allocated. For 100 x 50 RGBA, `rowBuffers` is
  // 400 * 4 + 300 = 1900 bytes, and interlacing adds 400 * 51 = 20400.
  if (!room.tryHold(png, wholePicture + rowBuffers,
                    scalingBytes(width, height, size.width, size.height))) {
    return std::nullopt;
  }
  RowScaler scaler(width, height, size.width, size.height);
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
  std::vector<png_byte> image(layout.rowBytes * layout.height);
  std::vector<png_bytep> rows(layout.height);
  for (png_uint_32 y = 0; y < layout.height; ++y) {
    rows[y] = image.data() + y * layout.rowBytes;
  }
  if (!readPngImage(reader.png(), rows.data())) {
    return std::nullopt;
  }
  // Rows are complete only after the last pass, so scaling starts here, top to bottom.
  for (png_bytep row : rows) {
    deliverPngRow(&scaler, row, &context);
  }
  return scaler.finish();
}

}  // namespace jotfeed
