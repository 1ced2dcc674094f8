// An image library for tests that decodes nothing: it knows the sizes it was given, records
// each thumbnail asked of a picture it knows, writes a line naming it into the thumbnail file,
// and fails where told to. Libraries made by makeAnother share all of that, and may be used on
// other threads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codecs/image_library.h"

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
  void setSize(const std::string& path, PictureSize size) {
    const std::lock_guard lock(shared_->mutex);
    shared_->sizes[path] = size;
  }
  // Makes every later writeJpegThumbnail call fail (or succeed again).
  void setWriteFails(bool fails) {
    const std::lock_guard lock(shared_->mutex);
    shared_->writeFails = fails;
  }

  bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, int longestSide) override {
    const std::lock_guard lock(shared_->mutex);
    const auto found = shared_->sizes.find(picture.path);
    if (found == shared_->sizes.end()) {
      return false;
    }
    const PictureSize size = thumbnailSize(found->second, longestSide);
    shared_->thumbnails.push_back({picture.path, target.path(), size});
    if (shared_->writeFails) {
      return false;
    }
    target.write("thumbnail " + std::to_string(size.width) + 'x' + std::to_string(size.height) +
                 " of " + picture.path + "\r\n");
    return true;
  }

  std::unique_ptr<ImageLibrary> makeAnother(PictureMemory&) const override { return sibling(); }

  // Another fake library sharing this one's sizes, failures and records.
  std::unique_ptr<FakeImageLibrary> sibling() const {
    auto other = std::make_unique<FakeImageLibrary>();
    other->shared_ = shared_;
    return other;
  }

  // Every thumbnail asked of a picture of known size so far, failed ones included, in the order
  // they were asked for.
  std::vector<Thumbnail> thumbnails() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->thumbnails;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::map<std::string, PictureSize> sizes;
    std::vector<Thumbnail> thumbnails;
    bool writeFails = false;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace jotfeed
