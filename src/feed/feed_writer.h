// The last phase: the numbered RSS files, one item per converted entry, with the per-entry
// conversion of bodies and pictures.
#pragma once

#include <cstdint>
#include <string>

#include "base/run_settings.h"
#include "codecs/image_library.h"
#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

inline constexpr std::uint64_t kFeedSizeLimit = 524288;

// Writes every feed file and prints the progress and final lines. The table is taken over so
// that each body, converted once, is held only by its conversion. Thumbnails are made on
// `thumbnailThreads` threads; every one asked for is done, and every line printed, before it
// returns or throws. Throws RunFailure when a file, folder or copy operation fails.
void writeFeeds(Console& console, ImageLibrary& images, EntryTable entries,
                const RunSettings& settings, int thumbnailThreads = 1);

}  // namespace jotfeed
