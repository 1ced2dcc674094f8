// What the image library adapter and its codec files share: picture bytes, the pixel limit,
// the room decoding takes, flattening on white, and what each codec file offers. Only the codec
// files include a codec's own header; nothing of a codec's types shows here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codecs/image_library.h"
#include "codecs/picture_memory.h"
#include "codecs/scaler.h"

namespace jotfeed {

// A picture file's bytes, whole, as read from disk or handed over in memory.
using PictureBytes = std::span<const std::uint8_t>;

// A picture larger than this is refused from its header, before any pixel is decoded.
inline constexpr std::int64_t kMaxPixels = 200'000'000;

inline bool isWithinPixelLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// The room one picture's decoding takes in the run's picture memory: its file's bytes, the
// decoder's buffers and the scaler's. The decoder asks for it once, when it knows what it will
// hold and before it decodes a pixel; the room is then held in `held` until the caller lets it
// go.
class DecodingRoom {
 public:
  DecodingRoom(PictureMemory& memory, PictureMemory::Reservation& held)
      : memory_(memory), held_(held) {}

  // True when a picture of `picture.size()` bytes, whose decoder holds `decoderBytes` and whose
  // scaling holds `scalerBytes`, may be decoded now: `held` covers it. False when that is more
  // than the whole picture memory (the picture cannot be read), or more than there is room for
  // now (bytesToWaitFor() tells how much that is).
  bool tryHold(PictureBytes picture, std::uint64_t decoderBytes, std::uint64_t scalerBytes) {
    const std::uint64_t need = picture.size() + decoderBytes + scalerBytes;
    if (need > memory_.total()) {
      return false;
    }
    if (memory_.tryGrow(held_, need)) {
      return true;
    }
    bytesToWaitFor_ = need;
    return false;
  }

  // After tryHold() said no for want of room only: the bytes to wait for before the picture is
  // decoded again. 0 when it was not asked, or the picture cannot be read.
  std::uint64_t bytesToWaitFor() const { return bytesToWaitFor_; }

 private:
  PictureMemory& memory_;
  PictureMemory::Reservation& held_;
  std::uint64_t bytesToWaitFor_ = 0;
};

// Sample over white: out = a * c + (1 - a) * 255, in stored (sRGB) values, rounded.
inline std::uint8_t flattenOnWhite(unsigned value, unsigned alpha) {
  return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// JPEG decoding and encoding (codec_jpeg.cpp). Keeps its codec handles from one picture to the
// next; a picture that fails never spoils the ones after it.
class JpegCodec {
 public:
  JpegCodec();
  ~JpegCodec();
  JpegCodec(const JpegCodec&) = delete;
  JpegCodec& operator=(const JpegCodec&) = delete;

  // The size from the header, as the picture stands: sides swapped when its Exif orientation
  // puts it on its side. Nullopt when it cannot be read or passes the pixel limit.
  std::optional<PictureSize> readSize(PictureBytes jpeg);
  // The picture scaled to exactly `size` (each side at least 1), turned as its Exif
  // orientation says; `size` is that of the turned picture.
  std::optional<RgbPicture> decode(PictureBytes jpeg, PictureSize size, DecodingRoom& room);
  // Baseline, 4:2:0, quality 70, nothing but the picture.
  std::optional<std::vector<std::uint8_t>> encode(const RgbPicture& picture);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

// PNG (codec_png.cpp): any kind of PNG, flattened on white.
std::optional<PictureSize> readPngSize(PictureBytes png);
std::optional<RgbPicture> decodePng(PictureBytes png, PictureSize size, DecodingRoom& room);

// GIF (codec_gif.cpp): the first image, on its logical screen, flattened on white.
std::optional<PictureSize> readGifSize(PictureBytes gif);
std::optional<RgbPicture> decodeGif(PictureBytes gif, PictureSize size, DecodingRoom& room);

}  // namespace jotfeed
