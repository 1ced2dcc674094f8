// Thumbnail sizes and the thumbnail of one copied picture.
#pragma once

#include <string>
#include <string_view>

#include "images/image_library.h"
#include "platform/console.h"

namespace jotfeed {

// The file name of a picture copy's thumbnail: "t-" and the copy's name with every ".gif" and
// ".png" made ".jpg", since thumbnails are always JPEG.
std::string thumbnailFileName(std::string_view copyName);

// The size whose larger side is `size`, the smaller one scaled down and never below 1.
PictureSize thumbnailSize(PictureSize picture, int size);

// Writes the thumbnail of `source` to `target`; a picture that cannot be read gives the line
// "Error: Could not generate thumb for " + source, and false.
bool makeThumbnail(Console& console, ImageLibrary& images, const std::string& source,
                   const std::string& target, int size);

}  // namespace jotfeed
