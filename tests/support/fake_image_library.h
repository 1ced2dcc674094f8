// An image library for tests that decodes nothing: it knows the sizes it was given, records
// each thumbnail asked for, writes a line naming it as the thumbnail file, and fails where
// told to.
#pragma once

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "images/image_library.h"

namespace jotfeed {

class FakeImageLibrary : public ImageLibrary {
 public:
  struct Thumbnail {
    std::string path;
    std::string target;
    PictureSize size;
    bool operator==(const Thumbnail&) const = default;
  };

  // Pictures not given a size here cannot be read.
  void setSize(const std::string& path, PictureSize size) { sizes_[path] = size; }
  // Makes every later writeJpegThumbnail call fail (or succeed again).
  void setWriteFails(bool fails) { writeFails_ = fails; }

  std::optional<PictureSize> pictureSize(const std::string& path) override {
    const auto found = sizes_.find(path);
    if (found == sizes_.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  bool writeJpegThumbnail(const std::string& path, const std::string& target,
                          PictureSize size) override {
    thumbnails_.push_back({path, target, size});
    if (writeFails_) {
      return false;
    }
    std::ofstream(target, std::ios::binary)
        << "thumbnail " << size.width << 'x' << size.height << " of " << path << "\r\n";
    return true;
  }

  // Every writeJpegThumbnail call so far, failed ones included, in order.
  const std::vector<Thumbnail>& thumbnails() const { return thumbnails_; }

 private:
  std::map<std::string, PictureSize> sizes_;
  std::vector<Thumbnail> thumbnails_;
  bool writeFails_ = false;
};

}  // namespace jotfeed
