#include "codecs/image_library.h"

#include <gtest/gtest.h>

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

}  // namespace jotfeed
