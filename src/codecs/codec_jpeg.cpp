// JPEG through TurboJPEG: the header, decoding at a reduced DCT scale, and the thumbnail's
// encoding.
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "codecs/codec_decoders.h"
#include "codecs/exif_orientation.h"
#include "codecs/jpeg_segments.h"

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
  JpegSegments segments(bytes);
  for (std::optional<JpegSegment> segment = segments.next();
       segment && segment->marker != kStartOfScan; segment = segments.next()) {
    if (segment->marker == 0xEE && segment->payload.size() >= 5 &&
        std::memcmp(segment->payload.data(), "Adobe", 5) == 0) {
      return true;
    }
  }
  return false;
}

// A progressive picture is decoded scan by scan, and every scan visits every 8x8 block of the
// components it carries, however little data it holds: a few hundred scans of a few bytes each
// can keep the decoder busy for minutes. Their samples added up, one scan after another, must
// stay below this, which allows a picture of 100 million pixels in the usual ten scans.
constexpr std::uint64_t kMaxScanSamples = 2'000'000'000;

// What the markers tell about the decoding to come, read before any pixel is decoded.
struct JpegPlan {
  // Progressive pictures, and those whose first scan leaves out a component, are decoded with
  // the coefficients of the whole picture held at full size (2 bytes each), whatever the scale.
  bool holdsCoefficients = false;
  std::uint64_t coefficientBytes = 0;
  std::uint64_t scanSamples = 0;  // every scan's samples, added up
};

struct JpegComponent {
  int id = 0;
  std::uint64_t blocks = 0;        // 8x8 blocks of the component's samples
  std::uint64_t paddedBlocks = 0;  // with the rows and columns the decoder pads them to
};

std::uint64_t readBigEndian16(const std::uint8_t* at) {
  return static_cast<std::uint64_t>(at[0]) << 8 | at[1];
}

std::uint64_t divideRoundingUp(std::uint64_t value, std::uint64_t by) {
  return (value + by - 1) / by;
}

// The components of a frame header's payload; empty when it is malformed.
std::vector<JpegComponent> readFrameComponents(const std::uint8_t* payload, std::size_t length) {
  if (length < 6 || length < 6 + 3 * static_cast<std::size_t>(payload[5])) {
    return {};
  }
  const std::uint64_t height = readBigEndian16(payload + 1);
  const std::uint64_t width = readBigEndian16(payload + 3);
  const int count = payload[5];
  int maxH = 1;
  int maxV = 1;
  for (int c = 0; c < count; ++c) {
    maxH = std::max(maxH, payload[6 + 3 * c + 1] >> 4);
    maxV = std::max(maxV, payload[6 + 3 * c + 1] & 15);
  }
  std::vector<JpegComponent> components;
  for (int c = 0; c < count; ++c) {
    const int h = std::max(payload[6 + 3 * c + 1] >> 4, 1);
    const int v = std::max(payload[6 + 3 * c + 1] & 15, 1);
    const std::uint64_t across = divideRoundingUp(divideRoundingUp(width * h, maxH), 8);
    const std::uint64_t down = divideRoundingUp(divideRoundingUp(height * v, maxV), 8);
    components.push_back({payload[6 + 3 * c], across * down,
                          divideRoundingUp(across, h) * h * divideRoundingUp(down, v) * v});
  }
  return components;
}

// Walks the markers as the decoder will, through every scan up to the end of the picture.
// Nullopt when there is no frame header before the first scan.
std::optional<JpegPlan> planJpegDecoding(PictureBytes bytes) {
  JpegPlan plan;
  std::vector<JpegComponent> components;
  bool progressive = false;
  int scans = 0;
  JpegSegments segments(bytes);
  while (const std::optional<JpegSegment> segment = segments.next()) {
    const std::uint8_t marker = segment->marker;
    const std::uint8_t* payload = segment->payload.data();
    const std::size_t length = segment->payload.size();
    const bool isFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame && components.empty()) {
      components = readFrameComponents(payload, length);
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    }
    if (marker != kStartOfScan) {
      continue;
    }
    if (components.empty()) {
      return std::nullopt;
    }
    const std::size_t inScan = length > 0 ? payload[0] : 0;
    for (std::size_t i = 0; i < inScan && 1 + 2 * i < length; ++i) {
      for (const JpegComponent& component : components) {
        if (component.id == payload[1 + 2 * i]) {
          plan.scanSamples += component.blocks * 64;
        }
      }
    }
    if (scans++ == 0) {
      plan.holdsCoefficients = progressive || inScan < components.size();
    }
  }
  if (components.empty()) {
    return std::nullopt;
  }
  for (const JpegComponent& component : components) {
    plan.coefficientBytes += component.paddedBlocks * 64 * 2;
  }
  return plan;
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

// Decides from the markers, before decoding, whether the work stays within bounds, and asks
// `room` for the memory. `decoded` is the picture's size at the chosen DCT scale, `target` the
// thumbnail's size as stored; a thumbnail that is turned afterwards is held twice.
bool isWithinBudget(PictureBytes bytes, const JpegHeader& header, const RgbPicture& decoded,
                    bool cmyk, PictureSize target, bool turned, DecodingRoom& room) {
  const std::optional<JpegPlan> plan = planJpegDecoding(bytes);
  if (!plan || plan->scanSamples > kMaxScanSamples) {
    return false;
  }
  const std::uint64_t decodedPixels = static_cast<std::uint64_t>(decoded.width) * decoded.height;
  // The decoded picture (inks first when it is CMYK), and a few rows of every component.
  std::uint64_t decoderBytes =
      decodedPixels * (cmyk ? 7 : 3) + static_cast<std::uint64_t>(header.width) * 4 * 64;
  if (plan->holdsCoefficients) {
    decoderBytes += plan->coefficientBytes;
  }
  const bool scales = decoded.width != target.width || decoded.height != target.height;
  std::uint64_t scalerBytes =
      scales ? scalingBytes(decoded.width, decoded.height, target.width, target.height) : 0;
  if (turned) {
    scalerBytes += static_cast<std::uint64_t>(target.width) * target.height * 3;
  }
  return room.tryHold(bytes, decoderBytes, scalerBytes);
}

// The picture at the DCT scale chosen for `target` (a size as stored), not yet at its exact
// size.
std::optional<RgbPicture> decodeAtDctScale(tjhandle handle, PictureBytes bytes, PictureSize target,
                                           bool turned, DecodingRoom& room) {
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
  if (!isWithinBudget(bytes, *header, picture, cmyk, target, turned, room)) {
    return std::nullopt;
  }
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
  if (swapsSides(readExifOrientation(jpeg))) {
    return PictureSize{header->height, header->width};
  }
  return PictureSize{header->width, header->height};
}

std::optional<RgbPicture> JpegCodec::decode(PictureBytes jpeg, PictureSize size,
                                            DecodingRoom& room) {
  // Decoded and scaled as stored, then turned: the turn costs least at the thumbnail's size.
  const int orientation = readExifOrientation(jpeg);
  const PictureSize stored = swapsSides(orientation) ? PictureSize{size.height, size.width} : size;
  std::optional<RgbPicture> picture =
      decodeAtDctScale(handles_->decompress(), jpeg, stored, orientation != 1, room);
  if (!picture) {
    handles_->discardDecompressor();
    return std::nullopt;
  }
  if (picture->width != stored.width || picture->height != stored.height) {
    picture = scalePicture(*picture, stored.width, stored.height);
  }
  if (orientation != 1) {
    picture = orientPicture(*picture, orientation);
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
