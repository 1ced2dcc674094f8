// Thumbnail names and the thumbnail of one copied picture.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "codecs/image_library.h"
#include "platform/file_system.h"

namespace jotfeed {

// The file name of a picture copy's thumbnail: "t-" and the copy's name with every ".gif" and
// ".png" made ".jpg", since thumbnails are always JPEG.
std::string thumbnailFileName(std::string_view copyName);

// What became of one thumbnail file: made, or not made, with the exception that stopped it when
// one did (kept for a test or a debugger: the run treats every failure alike).
struct ThumbnailOutcome {
  bool made = false;
  std::exception_ptr failure;
};

// Writes the thumbnail of `picture`, at `size`, into `target`: a file this run created for it,
// still open. Made when it was written whole and closed; otherwise (the picture cannot be read,
// or the thumbnail cannot be written) the file is removed again. Safe to call on several
// threads at once with an image library each.
ThumbnailOutcome makeThumbnailFile(ImageLibrary& images, const PictureFile& picture,
                                   NewFile& target, int size);

}  // namespace jotfeed
