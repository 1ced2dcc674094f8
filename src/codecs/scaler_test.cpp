/*
 * Checks scalePicture and RowScaler against results worked out by other means. A slow filter in
 * doubles recomputes wavy pictures from weights over every source pixel, while solid colours,
 * gradients and striped rows have results that simple arithmetic predicts. The helpers build
 * pictures of three bytes a pixel, row after row, and channel reads one value back. RowScaler is
 * fed a picture's rows from top to bottom and must then match scalePicture byte for byte.
 */
#include "codecs/scaler.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace jotfeed {

namespace {

RgbPicture makePicture(int width, int height, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue) {
  RgbPicture picture{width, height, std::vector<std::uint8_t>(width * height * 3, red)};
  // The constructor filled every byte with red, so only the other two channels are left to set.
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
      // Both sides must be at least 2, or this divides by zero. The division drops the fraction,
      // so a value may lie almost one level below the true slope.
      picture.pixels.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
      picture.pixels.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
      picture.pixels.push_back(128);
    }
  }
  return picture;
}

// Returns an int, so that callers can subtract and get a negative difference.
int channel(const RgbPicture& picture, int x, int y, int c) {
  return picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c];
}

// Smooth waves of a different length in each channel, kept inside 40..215 so that no step of
// the filter has to clip.
RgbPicture makeWaves(int width, int height) {
  RgbPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double wave = std::sin(x * (0.11 + 0.07 * c) + y * (0.05 + 0.09 * c) + c);
        picture.pixels.push_back(static_cast<std::uint8_t>(std::lround(128 + 87 * wave)));
      }
    }
  }
  return picture;
}

double lanczos3(double x) {
  // The formula below would be 0/0 here; 1 is its limit.
  if (x == 0.0) {
    return 1.0;
  }
  if (std::abs(x) >= 3.0) {
    return 0.0;
  }
  const double pix = x * 3.14159265358979323846;
  return 3.0 * std::sin(pix) * std::sin(pix / 3.0) / (pix * pix);
}

// The weights of every source pixel for each result pixel along one side, in doubles.
std::vector<std::vector<double>> referenceWeights(int from, int to) {
  const double scale = static_cast<double>(from) / to;
  // Shrinking stretches the filter over more source pixels, growing leaves it at its own width.
  // From 150 to 120 the scale is 1.25, so the window reaches 3.75 source pixels to each side.
  const double widening = std::max(scale, 1.0);
  std::vector<std::vector<double>> weights(to, std::vector<double>(from));
  for (int i = 0; i < to; ++i) {
    double total = 0.0;
    for (int j = 0; j < from; ++j) {
      // Pixel centres lie at half positions. At a scale of 1.25, result pixel 0 is centred on
      // 0.625 and source pixel 0 on 0.5, which gives lanczos3(-0.1).
      weights[i][j] = lanczos3((j + 0.5 - (i + 0.5) * scale) / widening);
      total += weights[i][j];
    }
    // Dividing by the total makes the weights sum to one, also at the edges, where part of the
    // window falls outside the picture.
    for (double& weight : weights[i]) {
      weight /= total;
    }
  }
  return weights;
}

}  // namespace

TEST(ScalePicture, FollowsTheLanczosFilterToWithinRounding) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
  };
  // Shrinking and growing by less than the box reduction's threshold, odd and even window
  // lengths, and sides shorter than the filter.
  const Case cases[] = {{150, 114, 120, 90}, {114, 150, 90, 120}, {200, 150, 80, 60},
                        {37, 23, 80, 50},    {101, 7, 100, 7},    {5, 3, 4, 2},
                        {7, 9, 3, 3},        {64, 48, 64, 20}};
  for (const Case& c : cases) {
    const RgbPicture source = makeWaves(c.fromWidth, c.fromHeight);
    const RgbPicture scaled = scalePicture(source, c.toWidth, c.toHeight);
    const auto columnWeights = referenceWeights(c.fromWidth, c.toWidth);
    const auto rowWeights = referenceWeights(c.fromHeight, c.toHeight);
    // Along x first, then along y, all in doubles.
    std::vector<double> across(static_cast<std::size_t>(c.fromHeight) * c.toWidth * 3, 0.0);
    for (int sy = 0; sy < c.fromHeight; ++sy) {
      for (int x = 0; x < c.toWidth; ++x) {
        // Running over the whole row needs no window bounds, since pixels outside the window weigh
        // zero.
        for (int sx = 0; sx < c.fromWidth; ++sx) {
          for (int ch = 0; ch < 3; ++ch) {
            across[(static_cast<std::size_t>(sy) * c.toWidth + x) * 3 + ch] +=
                columnWeights[x][sx] * channel(source, sx, sy, ch);
          }
        }
      }
    }
    double worst = 0.0;
    for (int y = 0; y < c.toHeight; ++y) {
      for (int x = 0; x < c.toWidth; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          double expected = 0.0;
          for (int sy = 0; sy < c.fromHeight; ++sy) {
            expected +=
                rowWeights[y][sy] * across[(static_cast<std::size_t>(sy) * c.toWidth + x) * 3 + ch];
          }
          // `expected` is neither rounded nor clamped, so the difference includes all the rounding
          // done in scalePicture. Only the largest one is kept, for a single check per case.
          worst = std::max(worst, std::abs(channel(scaled, x, y, ch) - expected));
        }
      }
    }
    // Rounding to whole levels between the two passes and at the end.
    EXPECT_LT(worst, 1.25) << c.fromWidth << 'x' << c.fromHeight << " to " << c.toWidth << 'x'
                           << c.toHeight;
  }
}

// The colours are compared exactly, so weights that sum to slightly more or less than one would
// show as soon as a level shifts. The sizes include single pixels, single rows and columns, and
// strong reductions along one side only.
TEST(ScalePicture, GivesExactlyTheAskedSizeAndKeepsASolidColour) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
  };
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
    // Checked before the loop, which reads three bytes at a time and relies on whole pixels.
    ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(c.toWidth) * c.toHeight * 3);
    for (std::size_t i = 0; i < scaled.pixels.size(); i += 3) {
      ASSERT_EQ(scaled.pixels[i], 200) << c.fromWidth << 'x' << c.fromHeight << " at " << i;
      ASSERT_EQ(scaled.pixels[i + 1], 100);
      ASSERT_EQ(scaled.pixels[i + 2], 7);
    }
  }
}

// Each channel is lit in just one of the three rows, so a result channel shows how much its row
// weighed. Equal shares give 255 / 3 = 85; a row that was skipped would leave its channel at 0.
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
      EXPECT_NEAR(channel(scaled, x, 0, c), 85, 15) << "column " << x << " channel " << c;
    }
  }
}

TEST(ScalePicture, KeepsThePictureInPlaceAndTheRightWayRound) {
  for (const auto& [width, height] : {std::pair{80, 60}, std::pair{20, 15}, std::pair{500, 375}}) {
    const RgbPicture scaled = scalePicture(makeGradient(1600, 1200), width, height);
    // Every result pixel sits at the centre of the area it stands for.
    for (int x = 0; x < width; x += width / 4) {
      // Maps the result pixel's centre back to a source column, then to that column's red. For
      // width 80 and x = 40 this is 40.5 * 20 - 0.5 = 809.5, or about level 129. A mirrored or
      // shifted picture would miss the tolerance of 2.
      const double expected = ((x + 0.5) * 1600 / width - 0.5) * 255 / 1599;
      EXPECT_NEAR(channel(scaled, x, height / 2, 0), expected, 2) << "column " << x;
    }
    for (int y = 0; y < height; y += height / 4) {
      const double expected = ((y + 0.5) * 1200 / height - 0.5) * 255 / 1199;
      EXPECT_NEAR(channel(scaled, width / 2, y, 1), expected, 2) << "row " << y;
    }
  }
}

// With nothing to resize, even a rounding difference of one level counts as a failure.
TEST(ScalePicture, CopiesAPictureAlreadyOfTheSize) {
  const RgbPicture picture = makeGradient(37, 23);
  EXPECT_EQ(scalePicture(picture, 37, 23).pixels, picture.pixels);
}

TEST(RowScaler, GivesWhatScalePictureGives) {
  for (const auto& [width, height] : {std::pair{80, 60}, std::pair{300, 7}, std::pair{900, 700}}) {
    const RgbPicture picture = makeGradient(997, 751);
    RowScaler scaler(997, 751, width, height);
    for (int y = 0; y < 751; ++y) {
      // Passes a pointer to the row's first byte; each row is 997 * 3 bytes long, and all 751 go
      // in before finish is called.
      scaler.addRow(&picture.pixels[static_cast<std::size_t>(y) * 997 * 3]);
    }
    EXPECT_EQ(scaler.finish().pixels, scalePicture(picture, width, height).pixels)
        << width << 'x' << height;
  }
}

}  // namespace jotfeed
