// Copying an entry's pictures under names made from its title into year/month folders, with a
// thumbnail beside each copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "codecs/image_library.h"
#include "images/entry_pictures.h"
#include "images/thumbnail_queue.h"
#include "intake/diary_entry.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace jotfeed {

// A file name longer than this cannot be created; a picture whose new name or thumbnail name
// would be longer is treated as missing.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// What the export of a run did with its pictures.
struct PictureCounts {
  int copied = 0;            // copies made
  int notFound = 0;          // "Error (404) on: " lines
  int withoutThumbnail = 0;  // "Error: Could not generate thumb for " lines
};

// The pictures of one run: what the entry folders hold is read once and kept for the run,
// and the thumbnails are made on `threads` threads (1: each at once, before the next picture).
class PictureExport {
 public:
  // REQUIRES: while the export lives, the run prints only through console(), never to
  // `console` itself.
  PictureExport(Console& console, ImageLibrary& images, int threads = 1);

  // Prints through the console given, each line after the notices of the thumbnails asked
  // for before it.
  Console& console() { return thumbnails_.console(); }

  // The base name of an entry's pictures: makePictureStem of the title, with a number added
  // when the entry folder already uses it (names compared as the file system compares them).
  std::string makePictureBaseName(std::string_view title, std::string_view date,
                                  const std::string& imageDir);

  // Copies and thumbnails the entry's pictures under names made from `baseName`; prints a line per
  // missing picture or picture that cannot be thumbnailed. Throws RunFailure when a folder or copy
  // cannot be made.
  EntryPictures exportEntryPictures(const DiaryEntry& entry, const std::string& baseName,
                                    const PictureSettings& settings);

  // Waits until every thumbnail is made and every line printed; throws RunFailure when the
  // console fails.
  void finish() { thumbnails_.finishAll(); }

  // The counts so far; those of the thumbnails are whole once finish() has returned.
  PictureCounts counts() const { return {copied_, notFound_, thumbnails_.notWrittenCount()}; }

 private:
  ThumbnailQueue thumbnails_;
  std::string copyBuffer_;  // the chunks of a picture on their way to its copy
  int copied_ = 0;
  int notFound_ = 0;
};

}  // namespace jotfeed
