#include "images/picture_export.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_errors.h"
#include "images/picture_items.h"
#include "images/picture_stem.h"
#include "images/thumbnail.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace jotfeed {

namespace {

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
// it is free, else stem + the smallest free number from 1 on. The numbers found taken for a
// stem are remembered, so that thousands of entries of one title and month do not test them
// all again each.
std::string firstFreeBase(FolderNames& names, const std::string& stem) {
  if (!names.hasPlainFileStartingWith(stem + "-")) {
    return stem;
  }
  std::size_t& number = names.firstUntestedNumber(stem);
  number = std::max<std::size_t>(number, 1);
  while (
      names.hasPlainFileStartingWith(stem + numberText(static_cast<std::int64_t>(number)) + "-")) {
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
bool isNameTaken(FolderNames& names, const std::string& name) {
  return names.has(name) || names.has(thumbnailFileName(name));
}

std::string chooseNewName(FolderNames& names, const std::string& baseName, int position,
                          const std::string& extension) {
  const std::string numbered = baseName + "-" + numberText(position);
  std::string name = numbered + "." + extension;
  for (int k = 2; isNameTaken(names, name); ++k) {
    name = numbered + "-" + numberText(k) + "." + extension;
  }
  return name;
}

bool fitsFileSystem(const std::string& newName) {
  return newName.size() <= kMaxFileNameBytes &&
         thumbnailFileName(newName).size() <= kMaxFileNameBytes;
}

void makeEntryFolder(FolderNames& names, const EntryFolder& folder, const std::string& imageDir) {
  if (!names.isMade()) {
    makeFolderUnlessThere(folder.yearPath(imageDir));
    makeFolderUnlessThere(folder.path(imageDir));
    names.setMade();
  }
}

// Creates `name` in the folder unless something has that name; notes what was found instead.
std::optional<NewFile> claimName(FolderNames& names, const std::string& folderPath,
                                 const std::string& name) {
  const std::string path = folderPath + kPathSeparator + name;
  std::optional<NewFile> file = NewFile::create(path);
  if (!file) {
    // Another writer was quicker: the name is taken now, as the naming rule sees names.
    if (isPlainFile(path)) {
      names.addPlainFile(name);
    } else {
      names.addOther(name);
    }
  }
  return file;
}

// The copy and the thumbnail of one picture, both created by this run.
struct ClaimedNames {
  std::string newName;
  NewFile copy;
  NewFile thumbnail;
};

// Chooses the picture's new name and creates its copy and thumbnail files, each only where
// nothing of its name is: when another writer took either name since it was chosen, the next
// free name is taken as the naming rule would have taken it. Nullopt when the name chosen is
// too long for the file system.
std::optional<ClaimedNames> claimNewName(FolderNames& names, const EntryFolder& folder,
                                         const std::string& imageDir, const std::string& baseName,
                                         int position, const std::string& extension) {
  const std::string folderPath = folder.path(imageDir);
  for (;;) {
    const std::string newName = chooseNewName(names, baseName, position, extension);
    if (!fitsFileSystem(newName)) {
      return std::nullopt;
    }
    makeEntryFolder(names, folder, imageDir);
    std::optional<NewFile> copy = claimName(names, folderPath, newName);
    if (!copy) {
      continue;
    }
    std::optional<NewFile> thumbnail = claimName(names, folderPath, thumbnailFileName(newName));
    if (!thumbnail) {
      copy->discard();
      continue;
    }
    names.addPlainFile(newName);
    return ClaimedNames{newName, std::move(*copy), std::move(*thumbnail)};
  }
}

// Pictures up to this size are kept in memory as they are copied, so that their thumbnails need
// not read the copy back. A few wait for their thumbnails per worker: larger pictures, whose
// decoding takes far longer than reading them, are read back.
constexpr std::uint64_t kHeldPictureBytes = 256 << 10;

// Appends `chunk` to `bytes`; false when there is no memory for it.
bool hold(std::vector<std::uint8_t>& bytes, std::string_view chunk) {
  try {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Copies the picture into `target`, and keeps the bytes copied for its thumbnail when the
// picture is small: none when it is larger (also when it grew after it was opened), or memory
// runs out.
PictureFile copyPicture(InputFile& source, NewFile& target, std::string& buffer) {
  PictureFile picture{target.path(), {}};
  bool holding = source.size() <= kHeldPictureBytes;
  buffer.resize(1 << 16);
  for (std::size_t got = source.read(buffer.data(), buffer.size()); got > 0;
       got = source.read(buffer.data(), buffer.size())) {
    const std::string_view chunk = std::string_view(buffer).substr(0, got);
    target.write(chunk);
    holding =
        holding && picture.bytes.size() + got <= kHeldPictureBytes && hold(picture.bytes, chunk);
  }
  if (!holding) {
    picture.bytes = {};
  }
  target.close();
  return picture;
}

}  // namespace

PictureExport::PictureExport(Console& console, ImageLibrary& images, int threads)
    : thumbnails_(console, images, threads) {}

std::string PictureExport::makePictureBaseName(std::string_view title, std::string_view date,
                                               const std::string& imageDir) {
  const std::string stem = makePictureStem(title);

  const EntryFolder folder(date);
  if (!folder.staysInside()) {
    return stem;  // nothing is ever written there, so nothing there can take a name
  }
  return firstFreeBase(thumbnails_.folder(folder.path(imageDir)), stem);
}

EntryPictures PictureExport::exportEntryPictures(const DiaryEntry& entry,
                                                 const std::string& baseName,
                                                 const PictureSettings& settings) {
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
    // A picture that cannot be read is as good as missing: the run goes on without it.
    std::optional<InputFile> input =
        isUnsafePictureName(fileName) ? std::nullopt : thumbnails_.openPicture(source);
    if (!input) {
      console().printLine("Error (404) on: " + source);
      pictures.exportedNames.push_back("404");
      ++notFound_;
      continue;
    }

    if (!folder.staysInside()) {
      // Before the name is chosen: choosing looks at names in the folder, and not even a look
      // may go outside the image folder.
      throw RunFailure("picture folder would leave the image folder: " + folder.path(imageDir));
    }
    FolderNames& names = thumbnails_.folder(folder.path(imageDir));
    std::optional<ClaimedNames> claimed =
        claimNewName(names, folder, imageDir, baseName, j, textPiece(fileName, ".", 2));
    if (!claimed) {
      console().printLine("Error (404) on: " + source);
      pictures.exportedNames.push_back("404");
      ++notFound_;
      continue;
    }
    pictures.exportedNames.push_back(claimed->newName);
    PictureFile copied = copyPicture(*input, claimed->copy, copyBuffer_);
    ++copied_;
    thumbnails_.add(names, thumbnailFileName(claimed->newName), std::move(claimed->thumbnail),
                    std::move(copied), settings.thumbSize);
  }
  return pictures;
}

}  // namespace jotfeed
