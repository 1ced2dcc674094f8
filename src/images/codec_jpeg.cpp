// JPEG through TurboJPEG: the header, decoding at a reduced DCT scale, and the thumbnail's
// encoding.
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "images/codec_decoders.h"

namespace jotfeed {

namespace {

constexpr int kJpegQuality = 70;

// A warning (a truncated or damaged picture) stops the decoding and fails it.
constexpr int kJpegDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

struct JpegHeader {
  int width = 0;
  int height = 0;
  int colourspace = 0;
};

std::optional<JpegHeader> readJpegHeader(tjhandle handle, PictureBytes bytes) {
  JpegHeader header;
  int subsampling = 0;
  if (handle == nullptr ||
      tjDecompressHeader3(handle, bytes.data(), bytes.size(), &header.width, &header.height,
                          &subsampling, &header.colourspace) != 0) {
    return std::nullopt;
  }
  if (!isWithinPixelLimit(header.width, header.height)) {
    return std::nullopt;
  }
  return header;
}

// True when an Adobe APP14 segment comes before the first scan. Print software that writes it
// stores CMYK inverted (255 means no ink).
bool hasAdobeMarker(PictureBytes bytes) {
  const std::uint8_t* b = bytes.data();
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (b[at] != 0xFF) {
      return false;
    }
    const std::uint8_t marker = b[at + 1];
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
    if (marker == 0xEE && length >= 7 && at + 9 <= bytes.size() &&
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

// The picture at the DCT scale chosen for `target`, not yet at its exact size.
std::optional<RgbPicture> decodeAtDctScale(tjhandle handle, PictureBytes bytes,
                                           PictureSize target) {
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
    if (tjDecompress2(handle, bytes.data(), bytes.size(), picture.pixels.data(), picture.width, 0,
                      picture.height, TJPF_RGB, kJpegDecodeFlags) != 0) {
      return std::nullopt;
    }
    return picture;
  }
  std::vector<std::uint8_t> inks(pixelCount * 4);
  if (tjDecompress2(handle, bytes.data(), bytes.size(), inks.data(), picture.width, 0,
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

struct TurboJpegFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

struct JpegCodec::Handles {
  tjhandle decompressor = nullptr;
  tjhandle compressor = nullptr;
  ~Handles() {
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

JpegCodec::JpegCodec() : handles_(std::make_unique<Handles>()) {}
JpegCodec::~JpegCodec() = default;

std::optional<PictureSize> JpegCodec::readSize(PictureBytes jpeg) {
  const std::optional<JpegHeader> header = readJpegHeader(handles_->decompress(), jpeg);
  if (!header) {
    handles_->discardDecompressor();
    return std::nullopt;
  }
  return PictureSize{header->width, header->height};
}

std::optional<RgbPicture> JpegCodec::decode(PictureBytes jpeg, PictureSize size) {
  std::optional<RgbPicture> picture = decodeAtDctScale(handles_->decompress(), jpeg, size);
  if (!picture) {
    handles_->discardDecompressor();
    return std::nullopt;
  }
  if (picture->width != size.width || picture->height != size.height) {
    picture = scalePicture(*picture, size.width, size.height);
  }
  return picture;
}

std::optional<std::vector<std::uint8_t>> JpegCodec::encode(const RgbPicture& picture) {
  const tjhandle handle = handles_->compress();
  if (handle == nullptr) {
    return std::nullopt;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(handle, picture.pixels.data(), picture.width, 0, picture.height,
                                 TJPF_RGB, &buffer, &size, TJSAMP_420, kJpegQuality, 0);
  const std::unique_ptr<unsigned char, TurboJpegFree> owned(buffer);
  if (status != 0) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(buffer, buffer + size);
}

}  // namespace jotfeed
