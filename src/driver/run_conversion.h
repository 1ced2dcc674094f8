// One conversion from the banner to the final line; returns the exit status. Thumbnails are
// made on `thumbnailThreads` threads, with the same output as on one. `dumpPath`, the dump
// named on the command line, answers the first question.
#pragma once

#include <optional>
#include <string>

#include "codecs/image_library.h"
#include "platform/console.h"

namespace jotfeed {

int runConversion(Console& console, ImageLibrary& images, int thumbnailThreads = 1,
                  const std::optional<std::string>& dumpPath = std::nullopt);

}  // namespace jotfeed
