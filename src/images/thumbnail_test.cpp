#include "images/thumbnail.h"

#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_image_library.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {

using ::testing::ElementsAre;

TEST(ThumbnailSize, ScalesTheLargerSideToSizeAndCutsTheOther) {
  struct Case {
    PictureSize picture;
    int size;
    PictureSize expected;
  };
  const Case cases[] = {
      {{640, 480}, 80, {80, 60}},
      {{640, 480}, 1000, {1000, 750}},
      {{480, 640}, 80, {60, 80}},
      {{1000, 333}, 80, {80, 26}},
      {{333, 1000}, 80, {26, 80}},
      {{500, 500}, 80, {80, 80}},
      {{1000, 3}, 80, {80, 1}},
      {{3, 1000}, 80, {1, 80}},
      {{1, 1}, 1000, {1000, 1000}},
      {{7, 3}, 1, {1, 1}},
      // 100 * 80 / 640 = 12.5 exactly; 12.5 * 161 = 2012.5 goes to the even 2012, giving 20.
      {{640, 161}, 80, {80, 20}},
      // 100 * 3 / 7 is not exact; the larger side still comes out as exactly the size.
      {{7, 5}, 3, {3, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thumbnailSize(c.picture, c.size), c.expected)
        << c.picture.width << 'x' << c.picture.height << " at " << c.size;
  }
}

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
