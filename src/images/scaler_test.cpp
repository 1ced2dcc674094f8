/*
 * Checks scaled RGB pictures against results that can be worked out by hand: solid colours, three
 * coloured rows and linear gradients. The helpers build interleaved RGB buffers and read single
 * channels back, and the tests pass such pictures through scalePicture. Equality is exact where
 * scaling has nothing to change, with a small tolerance where averaging and rounding enter. The
 * last test feeds the same pixels to RowScaler row by row and holds it to the bytes scalePicture
 * gives.
 */
#include "images/scaler.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace jotfeed {

namespace {

RgbPicture makePicture(int width, int height, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue) {
  RgbPicture picture{width, height, std::vector<std::uint8_t>(width * height * 3, red)};
  for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
    picture.pixels[i + 1] = green;
    picture.pixels[i + 2] = blue;
  }
  return picture;
}

// Red rises from left to right, green from top to bottom.
RgbPicture makeGradient(int width, int height) {
  RgbPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Dividing by width - 1 brings the last column to exactly 255, so both sides must be at
      // least 2. The integer division cuts the value down by less than one level.
      picture.pixels.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
      picture.pixels.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
      picture.pixels.push_back(128);
    }
  }
  return picture;
}

int channel(const RgbPicture& picture, int x, int y, int c) {
  return picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c];
}

}  // namespace

TEST(ScalePicture, GivesExactlyTheAskedSizeAndKeepsASolidColour) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
  };
  // Covers enlarging, shrinking to a single row, column or pixel, and sides that do not divide
  // evenly. A solid colour must come back unchanged, so filter weights that do not add up to one
  // show here as a shifted level.
  const Case cases[] = {
      {640, 480, 80, 60},     {640, 480, 1000, 750}, {1000, 3, 80, 1},   {3, 1000, 1, 80},
      {1, 1, 7, 5},           {5, 5, 1, 1},          {997, 631, 80, 50}, {2000, 1500, 80, 60},
      {4001, 2999, 400, 299}, {101, 7, 100, 7},      {100, 1, 10, 1},    {2, 2, 3, 1},
  };
  for (const Case& c : cases) {
    const RgbPicture scaled =
        scalePicture(makePicture(c.fromWidth, c.fromHeight, 200, 100, 7), c.toWidth, c.toHeight);
    ASSERT_EQ(scaled.width, c.toWidth) << c.fromWidth << 'x' << c.fromHeight;
    ASSERT_EQ(scaled.height, c.toHeight) << c.fromWidth << 'x' << c.fromHeight;
    ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(c.toWidth) * c.toHeight * 3);
    for (std::size_t i = 0; i < scaled.pixels.size(); i += 3) {
      ASSERT_EQ(scaled.pixels[i], 200) << c.fromWidth << 'x' << c.fromHeight << " at " << i;
      ASSERT_EQ(scaled.pixels[i + 1], 100);
      ASSERT_EQ(scaled.pixels[i + 2], 7);
    }
  }
}

TEST(ScalePicture, EverySourceRowCountsWhenShrinkingToOneRow) {
  RgbPicture rows{1000, 3, {}};
  const std::uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (const auto& colour : colours) {
    for (int x = 0; x < 1000; ++x) {
      rows.pixels.insert(rows.pixels.end(), colour, colour + 3);
    }
  }
  const RgbPicture scaled = scalePicture(rows, 80, 1);
  for (int x = 0; x < 80; ++x) {
    for (int c = 0; c < 3; ++c) {
      // An equal share of the three rows is 255 / 3 = 85 in every channel. Sampling just the
      // middle row would give 0, 255, 0 and fall outside 70 to 100.
      EXPECT_NEAR(channel(scaled, x, 0, c), 85, 15) << "column " << x << " channel " << c;
    }
  }
}

TEST(ScalePicture, KeepsThePictureInPlaceAndTheRightWayRound) {
  for (const auto& [width, height] : {std::pair{80, 60}, std::pair{20, 15}, std::pair{500, 375}}) {
    const RgbPicture scaled = scalePicture(makeGradient(1600, 1200), width, height);
    // Every result pixel sits at the centre of the area it stands for.
    for (int x = 0; x < width; x += width / 4) {
      // Maps the centre of a result pixel back to a source index, then to its level. For x = 0 at
      // width 80 that is 0.5 * 20 - 0.5 = 9.5, or about 1.5; a mirrored picture would give about
      // 253.
      const double expected = ((x + 0.5) * 1600 / width - 0.5) * 255 / 1599;
      EXPECT_NEAR(channel(scaled, x, height / 2, 0), expected, 2) << "column " << x;
    }
    for (int y = 0; y < height; y += height / 4) {
      const double expected = ((y + 0.5) * 1200 / height - 0.5) * 255 / 1199;
      EXPECT_NEAR(channel(scaled, width / 2, y, 1), expected, 2) << "row " << y;
    }
  }
}

TEST(ScalePicture, CopiesAPictureAlreadyOfTheSize) {
  const RgbPicture picture = makeGradient(37, 23);
  EXPECT_EQ(scalePicture(picture, 37, 23).pixels, picture.pixels);
}

TEST(RowScaler, GivesWhatScalePictureGives) {
  for (const auto& [width, height] : {std::pair{80, 60}, std::pair{300, 7}, std::pair{900, 700}}) {
    const RgbPicture picture = makeGradient(997, 751);
    RowScaler scaler(997, 751, width, height);
    for (int y = 0; y < 751; ++y) {
      // Rows go in once each, top to bottom, before finish() is called; row 1 starts at byte 997 *
      // 3 = 2991.
      scaler.addRow(&picture.pixels[static_cast<std::size_t>(y) * 997 * 3]);
    }
    EXPECT_EQ(scaler.finish().pixels, scalePicture(picture, width, height).pixels)
        << width << 'x' << height;
  }
}

}  // namespace jotfeed
