// The image library on the standard codecs: TurboJPEG, libpng and giflib, with our own scaler.
// Picks the decoder by the file's content, never by its name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "images/image_library.h"

namespace jotfeed {

class CodecImageLibrary : public ImageLibrary {
 public:
  CodecImageLibrary();
  ~CodecImageLibrary() override;
  CodecImageLibrary(const CodecImageLibrary&) = delete;
  CodecImageLibrary& operator=(const CodecImageLibrary&) = delete;

  std::optional<PictureSize> pictureSize(const PictureFile& picture) override;
  bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, PictureSize size) override;
  std::unique_ptr<ImageLibrary> makeAnother() const override {
    return std::make_unique<CodecImageLibrary>();
  }

  // The same two steps on the picture file at `path` (its size and then its thumbnail read the
  // file once), the thumbnail written to the file `target`, made or replaced: for tools and
  // tests. False, and no file made, when the picture cannot be read; false when the thumbnail
  // cannot be written.
  std::optional<PictureSize> pictureSize(const std::string& path);
  bool writeJpegThumbnail(const std::string& path, const std::string& target, PictureSize size);

  // The same two steps on a picture already in memory: its size, and its thumbnail as the
  // bytes of a JPEG file. The same pictures are refused.
  std::optional<PictureSize> pictureSizeOfBytes(std::span<const std::uint8_t> picture);
  std::optional<std::vector<std::uint8_t>> makeJpegThumbnail(std::span<const std::uint8_t> picture,
                                                             PictureSize size);

 private:
  // The thumbnail of `picture` as the bytes of a JPEG file, from its held bytes or else from
  // its file; nullopt when it cannot be read.
  std::optional<std::vector<std::uint8_t>> thumbnailOf(const PictureFile& picture,
                                                       PictureSize size);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jotfeed
