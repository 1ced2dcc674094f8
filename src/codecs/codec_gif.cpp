// GIF through giflib: the first image on its logical screen, white where it does not reach and
// where it is transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "codecs/codec_decoders.h"

namespace jotfeed {

namespace {

// The bytes still belong to the caller and must outlive the reader. `at` counts those already
// handed to giflib and never passes `size`.
struct GifSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

// The read callback giflib calls for its input. Near the end it hands over only what is left: with
// 10 bytes left and 16 asked for, it copies 10 and returns 10. giflib takes the short count as a
// failed read, so a cut-off file ends in GIF_ERROR and no read goes past the bytes.
int readGifBytes(GifFileType* gif, GifByteType* out, int count) {
  GifSource* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t left = source->size - source->at;
  const std::size_t taken = static_cast<std::size_t>(count) < left ? count : left;
  std::memcpy(out, source->data + source->at, taken);
  source->at += taken;
  return static_cast<int>(taken);
}

// Opening already reads the header and the logical screen; when that fails, gif() is null. Copying
// is ruled out because giflib holds the address of `source_`, and two owners would close one
// handle twice.
class GifReader {
 public:
  explicit GifReader(PictureBytes bytes) : source_{bytes.data(), bytes.size(), 0} {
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

// Takes the null handle of a failed open too, so callers need no check of their own.
std::optional<PictureSize> readScreenSize(GifFileType* gif) {
  if (gif == nullptr || !isWithinPixelLimit(gif->SWidth, gif->SHeight)) {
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
    // `block[0]` is the length of the data after it. A control block without a transparent colour
    // sets the index back to NO_TRANSPARENT_COLOR, so the last one before the image counts.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        *transparentIndex = control.TransparentColor;
      }
    }
    // The remaining sub-blocks must be read up to the terminator, where giflib sets `block` to
    // null; only then does the next record begin.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
        return false;
      }
    }
  }
}

}  // namespace

std::optional<PictureSize> readGifSize(PictureBytes gif) {
  return readScreenSize(GifReader(gif).gif());
}

std::optional<RgbPicture> decodeGif(PictureBytes bytes, PictureSize size, DecodingRoom& room) {
  GifReader reader(bytes);
  GifFileType* gif = reader.gif();
  const std::optional<PictureSize> screen = readScreenSize(gif);
  int transparentIndex = NO_TRANSPARENT_COLOR;
  if (!screen || !findFirstGifImage(gif, &transparentIndex)) {
    return std::nullopt;
  }
  const GifImageDesc& image = gif->Image;
  // The image's own colour table goes before the one shared by the whole file.
  const ColorMapObject* colours = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
  // The image is checked apart from the screen, since its descriptor may claim other sides. Room
  // is asked for last, before the large buffers exist: one byte per image pixel and one RGB screen
  // row, so a 100 x 50 image on a screen 120 wide takes 5000 + 360 bytes besides the scaler's.
  if (colours == nullptr || image.Width <= 0 || image.Height <= 0 ||
      !isWithinPixelLimit(image.Width, image.Height) ||
      !room.tryHold(bytes,
                    static_cast<std::uint64_t>(image.Width) * image.Height +
                        static_cast<std::uint64_t>(screen->width) * 3,
                    scalingBytes(screen->width, screen->height, size.width, size.height))) {
    return std::nullopt;
  }
  // All indices of the image, in display order; an interlaced image stores its rows in four
  // passes.
  std::vector<GifPixelType> indices(static_cast<std::size_t>(image.Width) * image.Height);
  // For 10 rows the passes fill 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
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
  RowScaler scaler(screen->width, screen->height, size.width, size.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(screen->width) * 3);
  for (int y = 0; y < screen->height; ++y) {
    // The one row buffer is reused, so without this the row above would show through.
    std::fill(row.begin(), row.end(), 255);
    // With Top at 5, screen row 3 gives -2 and stays white.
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
        // An index past the colour table is drawn black instead of reading beyond the table.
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

}  // namespace jotfeed
