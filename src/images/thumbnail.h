// Thumbnail sizes and the thumbnail of one copied picture.
#pragma once

#include <string>

#include "images/image_library.h"
#include "platform/console.h"

namespace jotfeed {

// The size whose larger side is `size`, the smaller one scaled down and never below 1.
PictureSize thumbnailSize(PictureSize picture, int size);

// Writes the thumbnail of `source` to `target`; a picture that cannot be read gives the line
// "Error: Could not generate thumb for " + source and no file.
void makeThumbnail(Console& console, ImageLibrary& images, const std::string& source,
                   const std::string& target, int size);

}  // namespace jotfeed
