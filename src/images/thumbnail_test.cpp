/*
 * Checks that makeThumbnailFile either leaves a finished thumbnail or reports failure with no file
 * behind. Each test reserves its target with NewFile::create and runs the function against a fake
 * library, then compares the outcome with what is on disk. The last test also follows a thrown
 * exception into the outcome.
 */
#include "images/thumbnail.h"

#include <exception>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/fake_image_library.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {

using ::testing::ElementsAre;

TEST(MakeThumbnailFile, WritesTheThumbnailAtItsComputedSize) {
  TempDir dir;
  FakeImageLibrary images;
  images.setSize("a.jpg", {640, 480});
  std::optional<NewFile> target = NewFile::create("t-a.jpg");
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(makeThumbnailFile(images, {"a.jpg", {}}, *target, 80).made);
  // The width shrinks from 640 to 80, a factor of 8, so the height becomes 480 / 8 = 60.
  EXPECT_THAT(images.thumbnails(),
              ElementsAre(FakeImageLibrary::Thumbnail{"a.jpg", "t-a.jpg", {80, 60}}));
  EXPECT_EQ(readFile("t-a.jpg"), "thumbnail 80x60 of a.jpg\r\n");
}

TEST(MakeThumbnailFile, LeavesNoFileForAPictureThatCannotBeReadOrWritten) {
  TempDir dir;
  FakeImageLibrary images;
  std::optional<NewFile> unreadable = NewFile::create("t-x-1.jpg");
  EXPECT_FALSE(makeThumbnailFile(images, {"x-1.jpg", {}}, *unreadable, 80).made);
  EXPECT_TRUE(images.thumbnails().empty());
  EXPECT_FALSE(fileExists("t-x-1.jpg"));

  images.setSize("x-2.png", {10, 10});
  images.setWriteFails(true);
  std::optional<NewFile> unwritable = NewFile::create("t-x-2.jpg");
  EXPECT_FALSE(makeThumbnailFile(images, {"x-2.png", {}}, *unwritable, 80).made);
  // The failed write is still recorded, which shows this case got past reading, unlike x-1.jpg,
  // which has no size set.
  EXPECT_EQ(images.thumbnails().size(), 1u);
  EXPECT_FALSE(fileExists("t-x-2.jpg"));
}

// A library whose thumbnails fail to be written, as a full disk makes them fail.
class FullDiskImageLibrary : public FakeImageLibrary {
 public:
  bool writeJpegThumbnail(const PictureFile&, NewFile& target, int) override {
    // Throws before looking at the picture, so the test using it needs no setSize.
    throw RunFailure("cannot write " + target.path());
  }
};

TEST(MakeThumbnailFile, KeepsWhyTheThumbnailWasNotMade) {
  TempDir dir;
  FullDiskImageLibrary images;
  std::optional<NewFile> target = NewFile::create("t-a.jpg");
  ASSERT_TRUE(target.has_value());
  const ThumbnailOutcome outcome = makeThumbnailFile(images, {"a.jpg", {}}, *target, 80);
  EXPECT_FALSE(outcome.made);
  EXPECT_FALSE(fileExists("t-a.jpg"));
  // Rethrowing a null exception_ptr is undefined, so the test must stop here if none was kept.
  ASSERT_TRUE(outcome.failure);
  try {
    std::rethrow_exception(outcome.failure);
  } catch (const RunFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot write t-a.jpg");
  } catch (...) {
    ADD_FAILURE() << "another exception";
  }
}

}  // namespace jotfeed
