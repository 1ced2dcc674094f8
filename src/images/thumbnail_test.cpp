#include "images/thumbnail.h"

#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  EXPECT_TRUE(makeThumbnailFile(images, {"a.jpg", {}}, *target, 80));
  EXPECT_THAT(images.thumbnails(),
              ElementsAre(FakeImageLibrary::Thumbnail{"a.jpg", "t-a.jpg", {80, 60}}));
  EXPECT_EQ(readFile("t-a.jpg"), "thumbnail 80x60 of a.jpg\r\n");
}

TEST(MakeThumbnailFile, LeavesNoFileForAPictureThatCannotBeReadOrWritten) {
  TempDir dir;
  FakeImageLibrary images;
  std::optional<NewFile> unreadable = NewFile::create("t-x-1.jpg");
  EXPECT_FALSE(makeThumbnailFile(images, {"x-1.jpg", {}}, *unreadable, 80));
  EXPECT_TRUE(images.thumbnails().empty());
  EXPECT_FALSE(fileExists("t-x-1.jpg"));

  images.setSize("x-2.png", {10, 10});
  images.setWriteFails(true);
  std::optional<NewFile> unwritable = NewFile::create("t-x-2.jpg");
  EXPECT_FALSE(makeThumbnailFile(images, {"x-2.png", {}}, *unwritable, 80));
  EXPECT_EQ(images.thumbnails().size(), 1u);
  EXPECT_FALSE(fileExists("t-x-2.jpg"));
}

}  // namespace jotfeed
