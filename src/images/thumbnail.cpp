#include "images/thumbnail.h"

#include <exception>

#include "text/text.h"

namespace jotfeed {

std::string thumbnailFileName(std::string_view copyName) {
  return "t-" + replaceEvery(replaceEvery(copyName, ".gif", ".jpg"), ".png", ".jpg");
}

ThumbnailOutcome makeThumbnailFile(ImageLibrary& images, const PictureFile& picture,
                                   NewFile& target, int size) {
  ThumbnailOutcome outcome;
  try {
    outcome.made = images.writeJpegThumbnail(picture, target, size);
    if (outcome.made) {
      target.close();  // throws when the data could not be written: the file is removed below
    }
  } catch (const std::exception&) {
    // A thumbnail that fails for any reason is one that was not made.
    outcome = {false, std::current_exception()};
  }
  if (!outcome.made) {
    target.discard();
  }
  return outcome;
}

}  // namespace jotfeed
