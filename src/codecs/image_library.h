// What thumbnails need from an image library: a picture's thumbnail at a longest side, written
// as a JPEG file. CodecImageLibrary is the real one; tests may use a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/picture_memory.h"
#include "platform/file_system.h"

namespace jotfeed {

// A picture file: its path, and its bytes when the run already holds them all (a picture it has
// just copied, kept so that the copy is not read back). Empty bytes mean none are held: the
// picture is read from `path`.
struct PictureFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The size whose larger side is `size`, the smaller one scaled down and never below 1.
PictureSize thumbnailSize(PictureSize picture, int size);

class ImageLibrary {
 public:
  virtual ~ImageLibrary() = default;
  // Decodes the picture, turns it to stand as its Exif orientation says, scales it to
  // thumbnailSize(its size as it stands, `longestSide`) and writes it as a baseline JPEG into
  // `target`. False, and nothing written, when the picture cannot be read (or `longestSide` is
  // below 1); throws RunFailure when the thumbnail cannot be written.
  virtual bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, int longestSide) = 0;
  // A library of the same kind for another thread: one library is used by one thread at a
  // time, and two made this way may be used at the same time. Its decoding takes its room in
  // `memory`, shared with every library made for the same run; `memory` outlives it.
  virtual std::unique_ptr<ImageLibrary> makeAnother(PictureMemory& memory) const = 0;
};

}  // namespace jotfeed
