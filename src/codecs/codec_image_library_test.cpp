#include "codecs/codec_image_library.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "codecs/picture_memory.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {

namespace {

// Writes the thumbnail of the picture file `path` at `longestSide` to the file `target`; false,
// and no file made, when the picture cannot be read.
bool writeThumbnailFile(CodecImageLibrary& images, const std::string& path,
                        const std::string& target, int longestSide) {
  const std::optional<std::vector<std::uint8_t>> jpeg =
      images.makeJpegThumbnail({path, {}}, longestSide);
  if (!jpeg) {
    return false;
  }
  writeFile(target, std::string(jpeg->begin(), jpeg->end()));
  return true;
}

// The thumbnail of `path` at `size`, decoded; an empty picture when none was made.
TestPixels thumbnailOf(const std::string& path, int size) {
  CodecImageLibrary images;
  if (!writeThumbnailFile(images, path, "t-" + path, size)) {
    return {};
  }
  return readJpegPixels("t-" + path);
}

void expectColour(TestColour actual, TestColour expected, int tolerance, const std::string& what) {
  EXPECT_NEAR(actual.red, expected.red, tolerance) << what;
  EXPECT_NEAR(actual.green, expected.green, tolerance) << what;
  EXPECT_NEAR(actual.blue, expected.blue, tolerance) << what;
}

}  // namespace

TEST(CodecImageLibrary, ThumbnailsStandAsTheExifOrientationSays) {
  const TestColour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  // The corners as shown, top left, top right, bottom left, bottom right, of a picture stored
  // with red, green, blue and white quarters in that order.
  const TestColour shown[][4] = {{red, green, blue, white}, {green, red, white, blue},
                                 {white, blue, green, red}, {blue, white, red, green},
                                 {red, blue, green, white}, {blue, red, white, green},
                                 {white, green, blue, red}, {green, white, red, blue}};
  TempDir dir;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {false, true}) {
      const std::string name = std::to_string(orientation) + (bigEndian ? "mm" : "ii") + ".jpg";
      writeTestJpeg(name, quarterPixels(320, 240));
      insertJpegSegment(name, exifSegment(orientation, bigEndian));
      const bool onItsSide = orientation >= 5;
      CodecImageLibrary images;
      EXPECT_EQ(
          images.pictureSize({name, {}}),
          std::optional<PictureSize>(onItsSide ? PictureSize{240, 320} : PictureSize{320, 240}))
          << name;
      const TestPixels thumbnail = thumbnailOf(name, 80);
      ASSERT_EQ(thumbnail.width, onItsSide ? 60 : 80) << name;
      ASSERT_EQ(thumbnail.height, onItsSide ? 80 : 60) << name;
      const int right = thumbnail.width - 5;
      const int bottom = thumbnail.height - 5;
      const int x[] = {4, right, 4, right};
      const int y[] = {4, 4, bottom, bottom};
      for (int corner = 0; corner < 4; ++corner) {
        expectColour(pixelAt(thumbnail, x[corner], y[corner]), shown[orientation - 1][corner], 40,
                     name + " corner " + std::to_string(corner));
      }
    }
  }
}

TEST(CodecImageLibrary, ThumbnailsEveryKindOfPictureToTheExactSize) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    PictureSize size;
  };
  const TestColour orange{230, 120, 20};
  const TestGifFrame interlacedFrame{0,  0,    50, 37, std::vector<std::uint8_t>(50 * 37, 1),
                                     -1, true, {}};
  const Case cases[] = {
      {"rgb.jpg", [&](auto& p) { writeTestJpeg(p, 640, 480, orange); }, {640, 480}},
      {"odd.jpg", [&](auto& p) { writeTestJpeg(p, gradientPixels(1001, 333)); }, {1001, 333}},
      {"tall.jpg", [&](auto& p) { writeTestJpeg(p, 30, 900, orange); }, {30, 900}},
      {"grey.jpg", [&](auto& p) { writeGreyJpeg(p, 300, 200, 90); }, {300, 200}},
      {"progressive.jpg", [&](auto& p) { writeProgressiveJpeg(p, 200, 150, orange); }, {200, 150}},
      {"cmyk.jpg", [&](auto& p) { writeCmykJpeg(p, 160, 120, 0, 0, 0, 0); }, {160, 120}},
      {"rgb.png", [&](auto& p) { writeTestPng(p, 81, 61, orange); }, {81, 61}},
      {"alpha.png", [&](auto& p) { writeAlphaPng(p, 120, 90, orange, 0); }, {120, 90}},
      {"palette.png", [&](auto& p) { writePalettePng(p, 64, 64, orange); }, {64, 64}},
      {"deep.png", [&](auto& p) { writeTestPng(p, gradientPixels(100, 40), true); }, {100, 40}},
      {"adam7.png",
       [&](auto& p) { writeTestPng(p, gradientPixels(99, 77), false, true); },
       {99, 77}},
      {"png-named.jpg", [&](auto& p) { writeTestPng(p, 90, 30, orange); }, {90, 30}},
      {"solid.gif", [&](auto& p) { writeTestGif(p, 100, 80, orange); }, {100, 80}},
      {"clear.gif", [&](auto& p) { writeTransparentGif(p, 40, 30, orange); }, {40, 30}},
      {"moving.gif",
       [&](auto& p) {
         writeAnimatedGif(p, 70, 70, {orange, {0, 0, 255}});
       },
       {70, 70}},
      {"adam.gif",
       [&](auto& p) {
         writeTestGif(p, TestGif{50, 37, {{0, 0, 0}, orange}, {interlacedFrame}});
       },
       {50, 37}},
      {"jpeg-named.png", [&](auto& p) { writeTestJpeg(p, 10, 1000, orange); }, {10, 1000}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    c.write(c.name);
    for (int size : {80, 1000, 1}) {
      CodecImageLibrary images;
      const std::optional<PictureSize> picture = images.pictureSize({c.name, {}});
      ASSERT_EQ(picture, c.size) << c.name;
      ASSERT_TRUE(writeThumbnailFile(images, c.name, "t-" + c.name, size)) << c.name;
      EXPECT_EQ(jpegSize("t-" + c.name), thumbnailSize(*picture, size)) << c.name << " at " << size;
    }
  }
}

TEST(CodecImageLibrary, KeepsColours) {
  TempDir dir;
  const TestColour orange{230, 120, 20};
  writeTestJpeg("rgb.jpg", 640, 480, orange);
  expectColour(pixelAt(thumbnailOf("rgb.jpg", 80), 40, 30), orange, 4, "RGB JPEG");
  writeGreyJpeg("grey.jpg", 400, 300, 90);
  expectColour(pixelAt(thumbnailOf("grey.jpg", 80), 40, 30), {90, 90, 90}, 3, "grey JPEG");

  // A grey PNG carrying a gAMA chunk keeps its stored values.
  TestPixels grey{120, 90, 1, std::vector<std::uint8_t>(120 * 90, 100)};
  writeTestPng("gamma.png", grey, false, false, 1.0 / 2.2);
  expectColour(pixelAt(thumbnailOf("gamma.png", 80), 40, 30), {100, 100, 100}, 3, "gAMA PNG");
  writeTestPng("deep.png", grey, true);
  expectColour(pixelAt(thumbnailOf("deep.png", 80), 40, 30), {100, 100, 100}, 3, "16-bit PNG");

  // Inks: cyan alone, and half black under magenta.
  writeCmykJpeg("cyan.jpg", 160, 160, 255, 0, 0, 0);
  expectColour(pixelAt(thumbnailOf("cyan.jpg", 80), 40, 40), {0, 255, 255}, 6, "cyan ink");
  writeCmykJpeg("dark.jpg", 160, 160, 0, 255, 0, 128);
  expectColour(pixelAt(thumbnailOf("dark.jpg", 80), 40, 40), {127, 0, 127}, 6, "magenta, black");
}

TEST(CodecImageLibrary, FlattensTransparencyOntoWhite) {
  TempDir dir;
  const TestColour blue{0, 0, 255};
  // Left half opaque, right half as named; sampled well inside each half.
  writeAlphaPng("half.png", 160, 80, blue, 128);
  const TestPixels half = thumbnailOf("half.png", 160);
  expectColour(pixelAt(half, 20, 40), blue, 6, "opaque");
  expectColour(pixelAt(half, 140, 40), {127, 127, 255}, 6, "alpha 128 over white");

  writePalettePng("palette.png", 160, 80, blue);
  const TestPixels palette = thumbnailOf("palette.png", 160);
  expectColour(pixelAt(palette, 20, 40), blue, 6, "palette entry");
  expectColour(pixelAt(palette, 140, 40), {255, 255, 255}, 3, "transparent palette entry");

  writeTransparentGif("clear.gif", 160, 80, blue);
  const TestPixels clear = thumbnailOf("clear.gif", 160);
  expectColour(pixelAt(clear, 20, 40), blue, 6, "GIF colour");
  expectColour(pixelAt(clear, 140, 40), {255, 255, 255}, 3, "transparent GIF index");
}

TEST(CodecImageLibrary, ReadsOnlyTheFirstGifImageOnItsScreen) {
  TempDir dir;
  writeAnimatedGif("moving.gif", 80, 80, {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}});
  expectColour(pixelAt(thumbnailOf("moving.gif", 80), 40, 40), {255, 0, 0}, 6, "first frame");

  // A frame covering the middle of a larger screen, with its own palette.
  TestGifFrame middle{
      40, 40, 80, 80, std::vector<std::uint8_t>(80 * 80, 1), -1, false, {{0, 0, 0}, {0, 160, 0}}};
  writeTestGif("framed.gif", TestGif{160, 160, {{0, 0, 0}, {255, 0, 0}}, {middle}});
  const TestPixels framed = thumbnailOf("framed.gif", 160);
  expectColour(pixelAt(framed, 10, 10), {255, 255, 255}, 3, "outside the frame");
  expectColour(pixelAt(framed, 80, 80), {0, 160, 0}, 6, "local palette");
}

TEST(CodecImageLibrary, ShrinksThreeColouredRowsToGrey) {
  TempDir dir;
  TestPixels rows{1000, 3, 3, {}};
  for (const TestColour& colour :
       {TestColour{255, 0, 0}, TestColour{0, 255, 0}, TestColour{0, 0, 255}}) {
    for (int x = 0; x < 1000; ++x) {
      rows.bytes.insert(rows.bytes.end(), {colour.red, colour.green, colour.blue});
    }
  }
  writeTestPng("rows.png", rows);
  const TestPixels thumbnail = thumbnailOf("rows.png", 80);
  ASSERT_EQ(thumbnail.width, 80);
  ASSERT_EQ(thumbnail.height, 1);
  expectColour(pixelAt(thumbnail, 40, 0), {85, 85, 85}, 20, "mixed rows");
}

TEST(CodecImageLibrary, RefusesBrokenPicturesWithoutWritingOrPrinting) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    bool headerReadable = false;  // the fault lies past the header
  };
  const Case cases[] = {
      {"empty.jpg", [](auto& p) { writeFile(p, ""); }},
      {"text.jpg", [](auto& p) { writeFile(p, "not a picture\r\n"); }},
      {"cut.jpg",
       [](auto& p) {
         writeTestJpeg(p, gradientPixels(300, 200));
         truncateFile(p, readFile(p).size() / 2);
       },
       true},
      {"headonly.jpg",
       [](auto& p) {
         writeTestJpeg(p, gradientPixels(300, 200));
         truncateFile(p, 400);
       }},
      {"cut.png",
       [](auto& p) {
         writeTestPng(p, gradientPixels(300, 200));
         truncateFile(p, readFile(p).size() / 2);
       },
       true},
      {"huge.png", [](auto& p) { writePngClaimingSize(p, 100000, 100000); }},
      {"zero.png", [](auto& p) { writePngClaimingSize(p, 0, 10); }},
      {"garbage.gif", [](auto& p) { writeFile(p, "GIF89a\x10\x00\x10\x00garbage"); }},
      {"cut.gif",
       [](auto& p) {
         writeTestGif(p, 300, 200, {1, 2, 3});
         truncateFile(p, 40);
       },
       true},
      {"noimage.gif",
       [](auto& p) {
         writeTestGif(p, TestGif{10, 10, {{0, 0, 0}}, {}});
       },
       true},
      {"folder.jpg", [](auto& p) { makeDirs(p); }},
      {"missing.jpg", [](auto&) {}},
      {"bmp.jpg", [](auto& p) { writeFile(p, std::string("BM") + std::string(100, '\0')); }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    c.write(c.name);
    testing::internal::CaptureStderr();
    CodecImageLibrary images;
    const std::optional<PictureSize> size = images.pictureSize({c.name, {}});
    const bool written = writeThumbnailFile(images, c.name, "t-" + c.name, 40);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_FALSE(written) << c.name;
    EXPECT_FALSE(fileExists("t-" + c.name)) << c.name;
    EXPECT_EQ(size.has_value(), c.headerReadable) << c.name;
  }
}

TEST(CodecImageLibrary, KeepsWhyAFileCouldNotBeRead) {
  TempDir dir;
  writeTestJpeg("good.jpg", 64, 48, {1, 2, 3});
  CodecImageLibrary images;
  EXPECT_FALSE(images.makeJpegThumbnail({"missing.jpg", {}}, 8));
  ASSERT_TRUE(images.lastFailure());
  try {
    std::rethrow_exception(images.lastFailure());
  } catch (const RunFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "cannot open missing.jpg");
  } catch (...) {
    ADD_FAILURE() << "another exception";
  }
  EXPECT_TRUE(images.makeJpegThumbnail({"good.jpg", {}}, 8));
  EXPECT_FALSE(images.lastFailure());
  // Not a picture: refused for what it is, no exception.
  writeFile("text.jpg", "not a picture");
  EXPECT_FALSE(images.pictureSize({"text.jpg", {}}));
  EXPECT_FALSE(images.lastFailure());
}

// What decoding would take is decided from the first bytes, the file's size and the header,
// before any pixel is decoded: too much memory or too much work and the picture cannot be read.
TEST(CodecImageLibrary, RefusesBeforeDecodingWhatWouldTakeTooMuchMemoryOrWork) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> write;
    bool thumbnailed = false;
  };
  const TestColour sky{90, 150, 220};
  const Case cases[] = {
      {"camera.jpg", [&](auto& p) { writeTestJpeg(p, 4000, 3000, sky); }, true},
      {"camera-progressive.jpg", [&](auto& p) { writeProgressiveJpeg(p, 4000, 3000, sky); }, true},
      // Every scan visits every block of its component: scans times samples decide.
      {"scans-small.jpg", [](auto& p) { writeFlatProgressiveJpeg(p, 1000, 1000, 1, 400); }, true},
      {"scans-large.jpg", [](auto& p) { writeFlatProgressiveJpeg(p, 2400, 2400, 1, 400); }},
      // A progressive picture holds all its coefficients at full size whatever the scale
      // decoded: 2 bytes a sample, 512 MB for CMYK at 8000 x 8000.
      {"cmyk-smaller.jpg", [](auto& p) { writeFlatProgressiveJpeg(p, 4000, 4000, 4, 4); }, true},
      {"cmyk.jpg", [](auto& p) { writeFlatProgressiveJpeg(p, 8000, 8000, 4, 4); }},
      // 4 bytes a pixel once decoded; only an interlaced picture is held whole: 484 MB fit in
      // the 512 MB a picture may take, 520 MB do not.
      {"rows.png", [](auto& p) { writeOneBitPng(p, 11000, 11000, false); }, true},
      {"interlaced.png", [](auto& p) { writeOneBitPng(p, 11000, 11000, true); }, true},
      {"interlaced-larger.png", [](auto& p) { writeOneBitPng(p, 11400, 11400, true); }},
      // A good picture at the start of a file too large to hold.
      {"padded.jpg",
       [&](auto& p) {
         writeTestJpeg(p, 64, 48, sky);
         std::filesystem::resize_file(p, 300 << 20);
       }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    c.write(c.name);
    CodecImageLibrary images;
    const bool thumbnailed = writeThumbnailFile(images, c.name, "t-" + c.name, 80);
    EXPECT_EQ(thumbnailed, c.thumbnailed) << c.name;
    EXPECT_EQ(fileExists("t-" + c.name), c.thumbnailed) << c.name;
    std::filesystem::remove(c.name);
  }
}

TEST(CodecImageLibrary, ReadsTheFileOfEachPathAnew) {
  TempDir dir;
  writeTestJpeg("a.jpg", 64, 48, {1, 2, 3});
  writeTestPng("b.png", 30, 20, {1, 2, 3});
  CodecImageLibrary images;
  ASSERT_EQ(images.pictureSize({"a.jpg", {}}), (PictureSize{64, 48}));
  ASSERT_TRUE(writeThumbnailFile(images, "b.png", "t-b.jpg", 3));
  EXPECT_EQ(jpegSize("t-b.jpg"), (PictureSize{3, 2}));
}

TEST(CodecImageLibrary, MakesTheSameThumbnailFromBytesInMemory) {
  TempDir dir;
  writeTestJpeg("a.jpg", gradientPixels(300, 200));
  writeTestPng("b.png", gradientPixels(99, 77), false, true);
  writeTestGif("c.gif", 40, 30, {9, 8, 7});
  for (const std::string name : {"a.jpg", "b.png", "c.gif"}) {
    const std::string file = readFile(name);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    CodecImageLibrary images;
    // Held bytes are all it takes: the path is only a name.
    const PictureFile held{"gone/" + name, bytes};
    ASSERT_EQ(images.pictureSize(held), images.pictureSize({name, {}})) << name;
    const std::optional<std::vector<std::uint8_t>> jpeg = images.makeJpegThumbnail(held, 25);
    ASSERT_TRUE(jpeg) << name;
    ASSERT_TRUE(writeThumbnailFile(images, name, "t-" + name, 25)) << name;
    EXPECT_EQ(std::string(jpeg->begin(), jpeg->end()), readFile("t-" + name)) << name;
    // Written through into a file this run made, from held bytes and from the path.
    for (const PictureFile& picture : {held, PictureFile{name, {}}}) {
      std::optional<NewFile> target = NewFile::create("new-" + name);
      ASSERT_TRUE(target) << name;
      ASSERT_TRUE(images.writeJpegThumbnail(picture, *target, 25)) << picture.path;
      target->close();
      EXPECT_EQ(readFile("new-" + name), readFile("t-" + name)) << picture.path;
      std::filesystem::remove("new-" + name);
    }
  }
  CodecImageLibrary images;
  const std::vector<std::uint8_t> text{'n', 'o', 't'};
  EXPECT_EQ(images.pictureSize({"text", text}), std::nullopt);
  EXPECT_EQ(images.makeJpegThumbnail({"text", text}, 4), std::nullopt);
}

// The header of a readable JPEG with its width set to 0, which no decoder accepts.
void writeJpegOfWidthZero(const std::string& path) {
  writeTestJpeg(path, 16, 8, {1, 2, 3});
  std::string bytes = readFile(path);
  const std::size_t frame = bytes.find("\xff\xc0");
  ASSERT_NE(frame, std::string::npos);
  bytes[frame + 7] = 0;  // the width follows the segment length, precision and height
  bytes[frame + 8] = 0;
  writeFile(path, bytes);
}

TEST(CodecImageLibrary, ABrokenPictureNeverSpoilsTheOnesAfterIt) {
  TempDir dir;
  writeTestJpeg("good.jpg", 64, 48, {1, 2, 3});
  writeJpegOfWidthZero("zero.jpg");
  writeTestJpeg("headonly.jpg", gradientPixels(300, 200));
  truncateFile("headonly.jpg", 400);
  writeTestJpeg("cut.jpg", gradientPixels(300, 200));
  truncateFile("cut.jpg", readFile("cut.jpg").size() / 2);
  writeFile("marker.jpg", "\xff\xd8\xff");
  CodecImageLibrary images;
  for (const std::string broken : {"zero.jpg", "headonly.jpg", "cut.jpg", "marker.jpg"}) {
    images.pictureSize({broken, {}});
    writeThumbnailFile(images, broken, "t-broken.jpg", 8);
    EXPECT_EQ(images.pictureSize({"good.jpg", {}}), (PictureSize{64, 48})) << "after " << broken;
    EXPECT_TRUE(writeThumbnailFile(images, "good.jpg", "t-good.jpg", 8)) << "after " << broken;
  }
}

// Libraries of one picture memory share it: a picture whose decoding fits the whole memory
// waits while others hold the room it needs and is then made as it would be alone, from bytes
// in memory and from its file; one that needs more than the whole is refused at once.
TEST(CodecImageLibrary, APictureWaitsForRoomOthersHoldInsteadOfBeingRefused) {
  TempDir dir;
  writeTestPng("p.png", gradientPixels(400, 300), false, true);
  const std::string file = readFile("p.png");
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const PictureFile held{"p.png", bytes};
  const std::optional<std::vector<std::uint8_t>> alone =
      CodecImageLibrary().makeJpegThumbnail(held, 40);
  ASSERT_TRUE(alone);

  for (const bool fromFile : {false, true}) {
    PictureMemory memory(8 << 20);
    // All but the file's bytes: the file can be read beside it, but not decoded.
    std::optional<PictureMemory::Reservation> others = memory.reserve(memory.total() - file.size());
    std::optional<std::vector<std::uint8_t>> made;
    std::thread worker([&] {
      CodecImageLibrary images(memory);
      if (!fromFile) {
        made = images.makeJpegThumbnail(held, 40);
      } else if (writeThumbnailFile(images, "p.png", "t-p.jpg", 40)) {
        const std::string written = readFile("t-p.jpg");
        made.emplace(written.begin(), written.end());
      }
    });
    while (memory.waiting() != 1) {
      std::this_thread::yield();
    }
    others->release();
    worker.join();
    EXPECT_EQ(made, alone) << (fromFile ? "from its file" : "from bytes");
  }

  PictureMemory tight(file.size() + 1024);
  CodecImageLibrary images(tight);
  EXPECT_EQ(images.makeJpegThumbnail(held, 40), std::nullopt);
  EXPECT_TRUE(images.pictureSize({"p.png", {}}));
  EXPECT_FALSE(writeThumbnailFile(images, "p.png", "t-tight.jpg", 40));
  EXPECT_EQ(tight.waiting(), 0U);
}

}  // namespace jotfeed
