// The image library on the standard codecs: TurboJPEG, libpng and giflib, with our own scaler.
// Picks the decoder by the file's content, never by its name. A picture's file bytes and its
// decoding take their room in a PictureMemory, waiting while other libraries of the same memory
// hold it.
#pragma once

#include <cstdint>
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

  std::optional<PictureSize> pictureSize(const PictureFile& picture) override;
  bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, PictureSize size) override;
  std::unique_ptr<ImageLibrary> makeAnother(PictureMemory& memory) const override {
    return std::make_unique<CodecImageLibrary>(memory);
  }

  // The same two steps on the picture file at `path` (its size and then its thumbnail read the
  // file once), the thumbnail written to the file `target`, made or replaced: for tools and
  // tests. False, and no file made, when the picture cannot be read; false when the thumbnail
  // cannot be written.
  std::optional<PictureSize> pictureSize(const std::string& path);
  bool writeJpegThumbnail(const std::string& path, const std::string& target, PictureSize size);

  // The same two steps on a picture already in memory: its size, and its thumbnail as the
  // bytes of a JPEG file. The same pictures are refused; the picture's bytes count in the room
  // its decoding takes.
  std::optional<PictureSize> pictureSizeOfBytes(std::span<const std::uint8_t> picture);
  std::optional<std::vector<std::uint8_t>> makeJpegThumbnail(std::span<const std::uint8_t> picture,
                                                             PictureSize size);

 private:
  // The thumbnail of `picture` as the bytes of a JPEG file, from its held bytes or else from
  // its file; nullopt when it cannot be read.
  std::optional<std::vector<std::uint8_t>> thumbnailOf(const PictureFile& picture,
                                                       PictureSize size);
  // The thumbnail of `picture`, decoded within the room `held` has or can take at once;
  // `awaited` is set to the room to wait for when there is not enough now.
  std::optional<std::vector<std::uint8_t>> thumbnailWithin(std::span<const std::uint8_t> picture,
                                                           PictureSize size,
                                                           PictureMemory::Reservation& held,
                                                           std::uint64_t& awaited);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jotfeed
