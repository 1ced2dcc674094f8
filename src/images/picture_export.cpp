#include "images/picture_export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_errors.h"
#include "images/picture_items.h"
#include "images/thumbnail.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace jotfeed {

namespace {

constexpr int kStemLength = 40;

// The year and month folder of an entry, taken from its date stamp as it stands.
struct EntryFolder {
  std::string year;   // characters 1 to 4 of the date
  std::string month;  // characters 6 and 7 of the date

  explicit EntryFolder(std::string_view date)
      : year(textRange(date, 1, 4)), month(textRange(date, 6, 7)) {}

  std::string address() const { return year + "/" + month; }
  std::string yearPath(const std::string& imageDir) const { return imageDir + year; }
  std::string path(const std::string& imageDir) const {
    return imageDir + year + kPathSeparator + month;
  }

  // A date is not checked when it is read, so "..", as a whole folder name or between
  // separators, could lead the pictures out of the image folder. Such a folder is never used.
  bool staysInside() const {
    const std::string joined = year + "/" + month;
    const std::string separators = {'/', kPathSeparator};
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = joined.find_first_of(separators, start);
      if (joined.compare(start, end - start, "..") == 0) {  // npos - start reaches the end
        return false;
      }
      if (end == std::string::npos) {
        return true;
      }
      start = end + 1;
    }
  }
};

// A base is taken when a plain file of the entry folder begins with base + "-". The stem when
// it is free, else stem + the smallest free number from 1 on, found from the names that begin
// with the stem in one look at the folder (a look per number made thousands of entries of one
// title and month take hours): a name begins with stem + n + "-" exactly when the digits after
// the stem, up to a "-", are n written without leading zeros.
std::string firstFreeBase(const std::string& stem, const std::vector<std::string>& names) {
  std::vector<bool> taken(names.size() + 2, false);  // taken[0] stands for the stem itself
  for (const std::string& name : names) {
    const std::string_view rest = std::string_view(name).substr(stem.size());
    if (rest.starts_with('-')) {
      taken[0] = true;
      continue;
    }
    if (rest.empty() || rest.front() < '1' || rest.front() > '9') {
      continue;
    }
    std::size_t digits = 0;
    std::size_t number = 0;
    for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
      if (number < taken.size()) {  // larger numbers are never the first free one
        number = number * 10 + static_cast<std::size_t>(rest[digits] - '0');
      }
    }
    if (digits < rest.size() && rest[digits] == '-' && number < taken.size()) {
      taken[number] = true;
    }
  }
  if (!taken[0]) {
    return stem;
  }
  std::size_t number = 1;
  while (number < taken.size() && taken[number]) {
    ++number;
  }
  return stem + numberText(static_cast<std::int64_t>(number));
}

// A name that could reach outside the incoming folder, or names the folder itself.
bool isUnsafePictureName(std::string_view name) {
  return name.empty() || name == "." || name == ".." || containsText(name, "/") ||
         containsText(name, "\\");
}

// A name is taken when anything has that name (so the copy never lands on a folder), or when
// anything has the name of its thumbnail: a title beginning with "t" can give another entry's
// copy exactly that name, and the thumbnail would overwrite it.
bool isNameTaken(const std::string& folderPath, const std::string& name) {
  return existsAnything(folderPath + kPathSeparator + name) ||
         existsAnything(folderPath + kPathSeparator + thumbnailFileName(name));
}

std::string chooseNewName(const std::string& folderPath, const std::string& baseName, int position,
                          const std::string& extension) {
  const std::string numbered = baseName + "-" + numberText(position);
  std::string name = numbered + "." + extension;
  for (int k = 2; isNameTaken(folderPath, name); ++k) {
    name = numbered + "-" + numberText(k) + "." + extension;
  }
  return name;
}

void makeEntryFolder(const EntryFolder& folder, const std::string& imageDir) {
  if (!folder.staysInside()) {
    throw RunFailure("picture folder would leave the image folder: " + folder.path(imageDir));
  }
  if (!existsAnything(folder.yearPath(imageDir))) {
    makeFolder(folder.yearPath(imageDir));
  }
  if (!existsAnything(folder.path(imageDir))) {
    makeFolder(folder.path(imageDir));
  }
}

}  // namespace

std::string makePictureBaseName(std::string_view title, std::string_view date,
                                const std::string& imageDir) {
  std::string stem = keepOnly(lowerCase(title), "abcdefghijklmnopqrstuvwxyz0123456789 ");
  stem = replaceEvery(trimBlanks(stem), " ", "-");
  stem = textRange(stem, 1, kStemLength);

  const EntryFolder folder(date);
  if (!folder.staysInside()) {
    return stem;  // nothing is ever written there, so nothing there can take a name
  }
  return firstFreeBase(stem, plainFileNamesStartingWith(folder.path(imageDir), stem));
}

EntryPictures exportEntryPictures(Console& console, ImageLibrary& images, const DiaryEntry& entry,
                                  const std::string& baseName, const PictureSettings& settings) {
  const std::string& imageDir = settings.imageDir;
  const EntryFolder folder(entry.date);
  EntryPictures pictures;
  pictures.folder = folder.address();
  if (!containsText(entry.imageList, ".")) {
    return pictures;
  }

  // Items are counted as the picture check counts them (quoted items keep their commas), but
  // each one is taken from the plain comma split, as it always has been.
  // The plain split is walked once, item after item: looking each one up from the start of
  // the list would take time growing with the square of the list's length.
  const int itemCount = static_cast<int>(splitPictureItems(entry.imageList).size());
  std::string_view unread = entry.imageList;
  bool listEnded = false;
  for (int j = 1; j <= itemCount; ++j) {
    std::string item;  // beyond the last part of the plain split, an item is empty
    if (!listEnded) {
      const std::size_t comma = unread.find(',');
      item = unread.substr(0, comma);
      listEnded = comma == std::string_view::npos;
      unread.remove_prefix(listEnded ? unread.size() : comma + 1);
    }
    const std::string fileName = textPiece(item, "/", 4);
    const std::string source = settings.incomingImageDir + fileName;
    if (isUnsafePictureName(fileName) || !isPlainFile(source)) {
      console.printLine("Error (404) on: " + source);
      pictures.exportedNames.push_back("404");
      continue;
    }

    if (!folder.staysInside()) {
      // Before the name is chosen: choosing looks at names in the folder, and not even a look
      // may go outside the image folder.
      throw RunFailure("picture folder would leave the image folder: " + folder.path(imageDir));
    }
    const std::string folderPath = folder.path(imageDir);
    const std::string newName = chooseNewName(folderPath, baseName, j, textPiece(fileName, ".", 2));
    pictures.exportedNames.push_back(newName);
    makeEntryFolder(folder, imageDir);

    const std::string copyPath = folderPath + kPathSeparator + newName;
    copyFile(source, copyPath);
    makeThumbnail(console, images, copyPath,
                  folderPath + kPathSeparator + thumbnailFileName(newName), settings.thumbSize);
  }
  return pictures;
}

}  // namespace jotfeed
