#include "images/codec_image_library.h"

namespace jotfeed {

struct CodecImageLibrary::State {};

CodecImageLibrary::CodecImageLibrary() = default;
CodecImageLibrary::~CodecImageLibrary() = default;

std::optional<PictureSize> CodecImageLibrary::pictureSize(const std::string&) {
  return std::nullopt;
}

bool CodecImageLibrary::writeJpegThumbnail(const std::string&, const std::string&, PictureSize) {
  return false;
}

}  // namespace jotfeed
