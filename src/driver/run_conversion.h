// One conversion from the banner to the final line; returns the exit status.
#pragma once

#include "images/image_library.h"
#include "platform/console.h"

namespace jotfeed {

int runConversion(Console& console, ImageLibrary& images);

}  // namespace jotfeed
