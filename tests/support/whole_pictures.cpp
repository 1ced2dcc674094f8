/*
 * Gathers the bytes of the regular files directly in the incoming folder, then walks the picture
 * tree and judges each file by its name: thumbnails by decoding them, the others by looking for
 * their exact bytes among those gathered.
 */
#include "support/whole_pictures.h"

#include <filesystem>
#include <set>

#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {

std::vector<std::string> halfMadePictures(const std::string& pictureRoot,
                                          const std::string& incoming) {
  namespace fs = std::filesystem;
  std::set<std::string> sources;
  for (const fs::directory_entry& item : fs::directory_iterator(incoming)) {
    if (item.is_regular_file()) {
      sources.insert(readFile(item.path().string()));
    }
  }
  std::vector<std::string> faults;
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(pictureRoot)) {
    if (!item.is_regular_file()) {
      continue;
    }
    const std::string path = item.path().string();
    if (item.path().filename().string().starts_with("t-")) {
      // A failed decode comes back as an empty picture, so having no pixels is the sign of a
      // broken thumbnail.
      if (readJpegPixels(path).bytes.empty()) {
        faults.push_back(path + ": thumbnail of " + std::to_string(item.file_size()) +
                         " bytes that does not decode");
      }
    } else if (sources.count(readFile(path)) == 0) {
      // A copy cut short matches no source, so its size in the message helps to tell how far it
      // got.
      faults.push_back(path + ": copy of " + std::to_string(item.file_size()) +
                       " bytes equal to no picture");
    }
  }
  return faults;
}

}  // namespace jotfeed
