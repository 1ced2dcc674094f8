#include "images/thumbnail.h"

#include <gtest/gtest.h>

#include "support/fake_image_library.h"
#include "support/scripted_console.h"
#include "support/test_pictures.h"

namespace jotfeed {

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

TEST(MakeThumbnail, WritesTheThumbnailAtItsComputedSize) {
  FakeImageLibrary images;
  images.setSize("in/a.jpg", {640, 480});
  ScriptedConsole console;
  makeThumbnail(console, images, "in/a.jpg", "in/t-a.jpg", 80);
  EXPECT_EQ(console.transcript(), "");
  ASSERT_EQ(images.thumbnails().size(), 1u);
  EXPECT_EQ(images.thumbnails()[0],
            (FakeImageLibrary::Thumbnail{"in/a.jpg", "in/t-a.jpg", {80, 60}}));
}

TEST(MakeThumbnail, ReportsAPictureThatCannotBeReadOrWritten) {
  FakeImageLibrary images;
  ScriptedConsole unreadable;
  makeThumbnail(unreadable, images, "out/2008/04/x-1.jpg", "out/2008/04/t-x-1.jpg", 80);
  EXPECT_EQ(unreadable.transcript(), "Error: Could not generate thumb for out/2008/04/x-1.jpg\r\n");
  EXPECT_TRUE(images.thumbnails().empty());

  images.setSize("out/x-1.png", {10, 10});
  images.setWriteFails(true);
  ScriptedConsole unwritable;
  makeThumbnail(unwritable, images, "out/x-1.png", "out/t-x-1.jpg", 80);
  EXPECT_EQ(unwritable.transcript(), "Error: Could not generate thumb for out/x-1.png\r\n");
}

}  // namespace jotfeed
