// Copying an entry's pictures under names made from its title into year/month folders, with a
// thumbnail beside each copy.
#pragma once

#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "images/entry_pictures.h"
#include "images/image_library.h"
#include "images/picture_folders.h"
#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// A file name longer than this cannot be created; a picture whose new name or thumbnail name
// would be longer is treated as missing.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The pictures of one run: what the entry folders hold is read once and kept for the run.
class PictureExport {
 public:
  PictureExport(Console& console, ImageLibrary& images) : console_(console), images_(images) {}

  // The base name of an entry's pictures: the title reduced to lower-case letters, digits and
  // hyphens, at most 40 bytes, with a number added when the entry folder already uses it.
  std::string makePictureBaseName(std::string_view title, std::string_view date,
                                  const std::string& imageDir);

  // Copies and thumbnails the entry's pictures under names made from `baseName`; prints a line per
  // missing picture or picture that cannot be thumbnailed. Throws RunFailure when a folder or copy
  // cannot be made.
  EntryPictures exportEntryPictures(const DiaryEntry& entry, const std::string& baseName,
                                    const PictureSettings& settings);

 private:
  Console& console_;
  ImageLibrary& images_;
  PictureFolders folders_;
};

}  // namespace jotfeed
