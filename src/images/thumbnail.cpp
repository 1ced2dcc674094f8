#include "images/thumbnail.h"

#include <exception>

#include "text/text.h"

namespace jotfeed {

std::string thumbnailFileName(std::string_view copyName) {
  return "t-" + replaceEvery(replaceEvery(copyName, ".gif", ".jpg"), ".png", ".jpg");
}

bool makeThumbnailFile(ImageLibrary& images, const PictureFile& picture, NewFile& target,
                       int size) {
  bool written = false;
  try {
    written = images.writeJpegThumbnail(picture, target, size);
    if (written) {
      target.close();  // throws when the data could not be written: the file is removed below
    }
  } catch (const std::exception&) {
    written = false;  // a thumbnail that fails for any reason is one that was not made
  }
  if (!written) {
    target.discard();
  }
  return written;
}

}  // namespace jotfeed
