// The image library on the standard codecs: TurboJPEG, libpng and giflib, with our own scaler.
// Picks the decoder by the file's content, never by its name. A picture's file bytes and its
// decoding take their room in a PictureMemory, waiting while other libraries of the same memory
// hold it.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codecs/image_library.h"
#include "codecs/picture_memory.h"

namespace jotfeed {

class CodecImageLibrary : public ImageLibrary {
 public:
  // A library with a picture memory of its own, of kPictureMemoryBytes.
  CodecImageLibrary();
  // A library whose pictures take their room in `memory`, which outlives it.
  explicit CodecImageLibrary(PictureMemory& memory);
  ~CodecImageLibrary() override;
  CodecImageLibrary(const CodecImageLibrary&) = delete;
  CodecImageLibrary& operator=(const CodecImageLibrary&) = delete;

  bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, int longestSide) override;
  std::unique_ptr<ImageLibrary> makeAnother(PictureMemory& memory) const override {
    return std::make_unique<CodecImageLibrary>(memory);
  }

  // The same thumbnail as the bytes of a JPEG file; nullopt when the picture cannot be read.
  std::optional<std::vector<std::uint8_t>> makeJpegThumbnail(const PictureFile& picture,
                                                             int longestSide);
  // The picture's size from its header, as the picture stands (a JPEG whose Exif orientation
  // puts it on its side has its sides swapped), or nullopt when it cannot be read as a picture:
  // the size its thumbnails are made from.
  std::optional<PictureSize> pictureSize(const PictureFile& picture);

  // Why the last picture asked for could not be read, when an exception said so (a file that
  // could not be opened or read, memory that ran out); null otherwise. A picture that cannot
  // be read is never more than that, but the cause stays here for a test or a debugger.
  std::exception_ptr lastFailure() const;

 private:
  using PictureBytes = std::span<const std::uint8_t>;

  std::optional<PictureSize> sizeOf(PictureBytes picture);
  // The thumbnail of `picture`, decoded within the room `held` has or can take at once;
  // `bytesToWaitFor` is set to the room to wait for when there is not enough now.
  std::optional<std::vector<std::uint8_t>> thumbnailWithin(PictureBytes picture, int longestSide,
                                                           PictureMemory::Reservation& held,
                                                           std::uint64_t& bytesToWaitFor);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jotfeed
