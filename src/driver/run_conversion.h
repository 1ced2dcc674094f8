// One conversion from the banner to the final line; returns the exit status. Thumbnails are
// made on `thumbnailThreads` threads, with the same output as on one.
#pragma once

#include "codecs/image_library.h"
#include "platform/console.h"

namespace jotfeed {

int runConversion(Console& console, ImageLibrary& images, int thumbnailThreads = 1);

}  // namespace jotfeed
