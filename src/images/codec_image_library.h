// The image library on the standard codecs: TurboJPEG, libpng and giflib, with our own scaler.
#pragma once

#include <memory>

#include "images/image_library.h"

namespace jotfeed {

class CodecImageLibrary : public ImageLibrary {
 public:
  CodecImageLibrary();
  ~CodecImageLibrary() override;
  CodecImageLibrary(const CodecImageLibrary&) = delete;
  CodecImageLibrary& operator=(const CodecImageLibrary&) = delete;

  std::optional<PictureSize> pictureSize(const std::string& path) override;
  bool writeJpegThumbnail(const std::string& path, const std::string& target,
                          PictureSize size) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jotfeed
