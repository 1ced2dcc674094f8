// Whole runs of the built program with real pictures made by the tests: the folder tree and
// names of the copies, byte-identical copies, the sizes of the thumbnails as their JPEG headers
// give them, broken pictures that are reported while the run goes on, and the feed's picture
// HTML as a golden file.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/check_feed.h"
#include "support/golden.h"
#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {
namespace {

std::string answersFor(const std::string& thumbSize) {
  return answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", "/photos/", thumbSize, "n",
                      "n", "n", "n", "n", "y", ""});
}

// Every file under `folder`, relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      files.push_back(std::filesystem::relative(item.path(), folder).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class PicturesRun : public ::testing::Test {
 protected:
  PicturesRun() {
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
  }

  TempDir dir;
};

TEST_F(PicturesRun, CopiesThumbnailsAndFeedOfEveryKindOfPicture) {
  writeTestJpeg("in/zoo.jpg", 640, 480, {200, 40, 40});
  writeAlphaPng("in/seal-p.png", 480, 640, {40, 90, 200}, 100);
  writeTransparentGif("in/map-g.gif", 1000, 333, {20, 160, 60});
  writeGreyJpeg("in/grey.jpg", 1000, 3, 128);
  writePalettePng("in/palette.png", 333, 1000, {250, 200, 0});
  writeProgressiveJpeg("in/photo.final.jpg", 640, 480, {10, 10, 10});
  writeCmykJpeg("in/cmyk.jpg", 400, 300, 0, 200, 200, 0);
  TestPixels deep = gradientPixels(300, 200);
  writeTestPng("in/deep.png", deep, /*sixteenBit=*/true);
  writeAnimatedGif("in/anim.gif", 120, 90, {{255, 0, 0}, {0, 0, 255}});
  writeTestPng("in/disguised.jpg", 90, 120, {0, 128, 128});  // PNG content under a JPEG name

  writeFile("diary.txt",
            dumpOf({
                {"2008/04/25 14:05",
                 "My Day at the Zoo!",
                 {"zoo.jpg", "missing.jpg", "seal-p.jpg", "map-g.jpg"}},
                // Same month and title: the base is taken, so the next number is added.
                {"2008/04/26 09:00", "My Day at the Zoo!", {"grey.jpg"}},
                // "my-day" is taken by prefix: a copy there begins with "my-day-".
                {"2008/04/27 10:00", "My Day", {"palette.png", "photo.final.jpg"}},
                // Another month may use the same base.
                {"2008/05/01 00:00", "My Day at the Zoo!", {"cmyk.jpg"}},
                {"2008/05/02 00:00",
                 "Numbered",
                 {"deep.png", "anim.gif", "disguised.jpg"},
                 "**PIXRIGHT**Deep **PIX1**, animated **PIX2FULL**, disguised **PIX3LINK**.\r\n"},
                // Without a picture copied the base stays free for the next entry.
                {"2008/05/03 00:00", "Lost", {"gone.jpg"}},
                {"2008/05/04 00:00", "Lost", {"zoo.jpg"}},
            }));
  const ProgramRun run = runJotfeed(answersFor("80"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;

  EXPECT_EQ(filesUnder("pictures"), (std::vector<std::string>{"2008/04/my-day-at-the-zoo-1.jpg",
                                                              "2008/04/my-day-at-the-zoo-3.png",
                                                              "2008/04/my-day-at-the-zoo-4.gif",
                                                              "2008/04/my-day-at-the-zoo1-1.jpg",
                                                              "2008/04/my-day1-1.png",
                                                              "2008/04/my-day1-2.final",
                                                              "2008/04/t-my-day-at-the-zoo-1.jpg",
                                                              "2008/04/t-my-day-at-the-zoo-3.jpg",
                                                              "2008/04/t-my-day-at-the-zoo-4.jpg",
                                                              "2008/04/t-my-day-at-the-zoo1-1.jpg",
                                                              "2008/04/t-my-day1-1.jpg",
                                                              "2008/04/t-my-day1-2.final",
                                                              "2008/05/lost-1.jpg",
                                                              "2008/05/my-day-at-the-zoo-1.jpg",
                                                              "2008/05/numbered-1.png",
                                                              "2008/05/numbered-2.gif",
                                                              "2008/05/numbered-3.jpg",
                                                              "2008/05/t-lost-1.jpg",
                                                              "2008/05/t-my-day-at-the-zoo-1.jpg",
                                                              "2008/05/t-numbered-1.jpg",
                                                              "2008/05/t-numbered-2.jpg",
                                                              "2008/05/t-numbered-3.jpg"}));

  const struct {
    std::string source, copy, thumbnail;
    PictureSize size;
  } expected[] = {
      {"zoo.jpg", "2008/04/my-day-at-the-zoo-1.jpg", "2008/04/t-my-day-at-the-zoo-1.jpg", {80, 60}},
      {"seal-p.png",
       "2008/04/my-day-at-the-zoo-3.png",
       "2008/04/t-my-day-at-the-zoo-3.jpg",
       {60, 80}},
      {"map-g.gif",
       "2008/04/my-day-at-the-zoo-4.gif",
       "2008/04/t-my-day-at-the-zoo-4.jpg",
       {80, 26}},
      {"grey.jpg",
       "2008/04/my-day-at-the-zoo1-1.jpg",
       "2008/04/t-my-day-at-the-zoo1-1.jpg",
       {80, 1}},
      {"palette.png", "2008/04/my-day1-1.png", "2008/04/t-my-day1-1.jpg", {26, 80}},
      {"photo.final.jpg", "2008/04/my-day1-2.final", "2008/04/t-my-day1-2.final", {80, 60}},
      {"cmyk.jpg",
       "2008/05/my-day-at-the-zoo-1.jpg",
       "2008/05/t-my-day-at-the-zoo-1.jpg",
       {80, 60}},
      {"deep.png", "2008/05/numbered-1.png", "2008/05/t-numbered-1.jpg", {80, 53}},
      {"anim.gif", "2008/05/numbered-2.gif", "2008/05/t-numbered-2.jpg", {80, 60}},
      {"disguised.jpg", "2008/05/numbered-3.jpg", "2008/05/t-numbered-3.jpg", {60, 80}},
      {"zoo.jpg", "2008/05/lost-1.jpg", "2008/05/t-lost-1.jpg", {80, 60}},
  };
  for (const auto& picture : expected) {
    EXPECT_EQ(readFile("pictures/" + picture.copy), readFile("in/" + picture.source))
        << picture.copy;
    EXPECT_EQ(jpegSize("pictures/" + picture.thumbnail), picture.size) << picture.thumbnail;
  }

  expectGolden("feeds/000101010000-1.xml", "pictures-feed-1.xml");
  // Read with "/" for the separator, the console text is the same on every system.
  writeFile("console.txt", pathsWithSlashes(afterStartSignal(run.output)));
  expectGolden("console.txt", "pictures-console.txt");
  EXPECT_EQ(
      checkFeed("feeds/000101010000-1.xml",
                {"2008/04/25 14:05", "2008/04/26 09:00", "2008/04/27 10:00", "2008/05/01 00:00",
                 "2008/05/02 00:00", "2008/05/03 00:00", "2008/05/04 00:00"}),
      "");
}

TEST_F(PicturesRun, LargestThumbnailSize) {
  writeTestJpeg("in/zoo.jpg", 640, 480, {200, 40, 40});
  writeTestPng("in/tall.png", 480, 640, {40, 40, 200});
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Big", {"zoo.jpg", "tall.png"}}}));
  const ProgramRun run = runJotfeed(answersFor("1000"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(jpegSize("pictures/2008/04/t-big-1.jpg"), (PictureSize{1000, 750}));
  EXPECT_EQ(jpegSize("pictures/2008/04/t-big-2.jpg"), (PictureSize{750, 1000}));
}

// A portrait photo as phones store it: the pixels landscape, with an Exif orientation saying
// they are to be turned a quarter clockwise. The thumbnail stands upright; the copy keeps every
// byte.
TEST_F(PicturesRun, PortraitPhoneThumbnailStandsUpright) {
  writeTestJpeg("in/portrait.jpg", quarterPixels(160, 120));
  insertJpegSegment("in/portrait.jpg", exifSegment(6));
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Upright", {"portrait.jpg"}}}));
  const ProgramRun run = runJotfeed(answersFor("80"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(readFile("pictures/2008/04/upright-1.jpg"), readFile("in/portrait.jpg"));
  EXPECT_EQ(jpegSize("pictures/2008/04/t-upright-1.jpg"), (PictureSize{60, 80}));
  // Stored red and green on top, blue and white below: turned, blue and red are on top.
  const TestPixels thumbnail = readJpegPixels("pictures/2008/04/t-upright-1.jpg");
  const struct {
    int x, y;
    TestColour colour;
  } corners[] = {
      {5, 5, {0, 0, 255}}, {54, 5, {255, 0, 0}}, {5, 74, {255, 255, 255}}, {54, 74, {0, 255, 0}}};
  for (const auto& corner : corners) {
    const TestColour got = pixelAt(thumbnail, corner.x, corner.y);
    EXPECT_NEAR(got.red, corner.colour.red, 40) << corner.x << "," << corner.y;
    EXPECT_NEAR(got.green, corner.colour.green, 40) << corner.x << "," << corner.y;
    EXPECT_NEAR(got.blue, corner.colour.blue, 40) << corner.x << "," << corner.y;
  }
}

TEST_F(PicturesRun, BrokenPicturesAreReportedAndTheRunGoesOn) {
  writeTestJpeg("in/good.jpg", 640, 480, {200, 40, 40});
  writeTestJpeg("in/truncated.jpg", gradientPixels(640, 480));
  const std::string whole = readFile("in/truncated.jpg");
  truncateFile("in/truncated.jpg", whole.size() / 2);
  writeFile("in/empty.jpg", "");
  writeFile("in/text.jpg", "this is not a picture at all\r\n");
  writePngClaimingSize("in/huge.png", 100000, 100000);
  writeFile("diary.txt",
            dumpOf({{"2008/04/25 14:05",
                     "Broken",
                     {"truncated.jpg", "empty.jpg", "text.jpg", "huge.png", "good.jpg"}}}));

  const ProgramRun run = runJotfeed(answersFor("80"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(afterStartSignal(run.output),
            "Processing: Broken [2008/04/25 14:05]\r\n" +
                printedPaths("Error: Could not generate thumb for pictures/2008/04/broken-1.jpg\r\n"
                             "Error: Could not generate thumb for pictures/2008/04/broken-2.jpg\r\n"
                             "Error: Could not generate thumb for pictures/2008/04/broken-3.jpg\r\n"
                             "Error: Could not generate thumb for pictures/2008/04/broken-4.png\r\n"
                             "\r\n") +
                completeLines("feeds/000101010000-*.xml",
                              "Entries written: 1 of 1\r\n"
                              "Feed files written: 1\r\n"
                              "Pictures copied: 5 (without thumbnail: 4)\r\n"));
  // The copies stay; no thumbnail, not even an empty one, is left for a broken picture.
  EXPECT_EQ(filesUnder("pictures"),
            (std::vector<std::string>{"2008/04/broken-1.jpg", "2008/04/broken-2.jpg",
                                      "2008/04/broken-3.jpg", "2008/04/broken-4.png",
                                      "2008/04/broken-5.jpg", "2008/04/t-broken-5.jpg"}));
  EXPECT_EQ(jpegSize("pictures/2008/04/t-broken-5.jpg"), (PictureSize{80, 60}));
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {"2008/04/25 14:05"}), "");
}

// Percent escapes of an address undone: "%D0%B2" is the byte 0xD0 and then 0xB2.
std::string percentDecoded(const std::string& address) {
  std::string bytes;
  for (std::size_t at = 0; at < address.size(); ++at) {
    if (address[at] == '%' && at + 2 < address.size()) {
      bytes += static_cast<char>(std::stoi(address.substr(at + 1, 2), nullptr, 16));
      at += 2;
    } else {
      bytes += address[at];
    }
  }
  return bytes;
}

// Every address after `attribute` ("href=&quot;") in an escaped feed, up to its closing quote.
std::vector<std::string> addressesIn(const std::string& feed, const std::string& attribute) {
  std::vector<std::string> addresses;
  for (std::size_t at = feed.find(attribute); at != std::string::npos;
       at = feed.find(attribute, at + 1)) {
    const std::size_t start = at + attribute.size();
    addresses.push_back(feed.substr(start, feed.find("&quot;", start) - start));
  }
  return addresses;
}

// A diary in German, French, Russian and Japanese, with an emoji and a Windows-1252 title, one
// picture each: the pictures are named in the words of their titles, the feed's addresses
// carry those names percent-encoded and each leads to its file, and a feed reader shows every
// title and text as it was written.
TEST_F(PicturesRun, NamesPicturesInTheWordsOfEveryScript) {
  struct Entry {
    std::string title, body;  // as the dump holds them
    ItemText shown;           // as the reader must show them, in UTF-8
    std::string name;         // the copy's name
  };
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE6\xA1\x9C";  // 東京の桜
  const std::string kyoto = "\xE4\xBA\xAC\xE9\x83\xBD\xE3\x81\xAE\xE6\xA1\x9C";  // 京都の桜
  const Entry entries[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln",
       "Stra\xC3\x9F"
       "e und Pl\xC3\xA4tze\r\n",
       {"Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln",
        "Stra\xC3\x9F"
        "e und Pl\xC3\xA4tze"},
       "grusse-aus-koln-1.jpg"},
      {"\xC3\x89t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
       "al",
       "Caf\xC3\xA9 cr\xC3\xA8me et d\xC3\xA9j\xC3\xA0 vu\r\n",
       {"\xC3\x89t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
        "al",
        "Caf\xC3\xA9 cr\xC3\xA8me et d\xC3\xA9j\xC3\xA0 vu"},
       "ete-a-montreal-1.jpg"},
      {"\xD0\x92\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80\r\n",
       {"\xD0\x92\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80"},
       "\xD0\xB2\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0-1.jpg"},
      {tokyo,
       "\xE8\x8A\xB1\xE8\xA6\x8B\r\n",
       {tokyo, "\xE8\x8A\xB1\xE8\xA6\x8B"},
       tokyo + "-1.jpg"},
      {kyoto,
       "\xE6\x95\xA3\xE6\xAD\xA9\r\n",
       {kyoto, "\xE6\x95\xA3\xE6\xAD\xA9"},
       kyoto + "-1.jpg"},
      {"Picknick \xF0\x9F\x98\x80\xF0\x9F\x8C\xB8",
       "\xF0\x9F\x8D\x99 und \xF0\x9F\x8D\xB0\r\n",
       {"Picknick \xF0\x9F\x98\x80\xF0\x9F\x8C\xB8", "\xF0\x9F\x8D\x99 und \xF0\x9F\x8D\xB0"},
       "picknick-1.jpg"},
      {"Caf\xE9 cr\xE8me",
       "D\xE9j\xE0 vu \x80 5 \x93quoted\x94\r\n",
       {"Caf\xC3\xA9 cr\xC3\xA8me",
        "D\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
       "cafe-creme-1.jpg"},
  };
  std::vector<DumpEntry> dump;
  std::vector<std::string> stamps;
  std::vector<ItemText> shown;
  for (const Entry& entry : entries) {
    const std::string picture = "p" + std::to_string(dump.size() + 1) + ".jpg";
    writeTestJpeg("in/" + picture, 64, 48, {200, 40, 40});
    const std::string date = "2008/04/2" + std::to_string(dump.size() + 1) + " 10:00";
    dump.push_back({date, entry.title, {picture}, entry.body});
    stamps.push_back(date);
    shown.push_back(entry.shown);
  }
  writeFile("diary.txt", dumpOf(dump));
  const ProgramRun run = runJotfeed(answersFor("80"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  // The console shows the Windows-1252 title in UTF-8, as the feed has it.
  EXPECT_NE(run.output.find("Processing: Caf\xC3\xA9 cr\xC3\xA8me [2008/04/27 10:00]\r\n"),
            std::string::npos)
      << run.output;

  for (const Entry& entry : entries) {
    EXPECT_TRUE(isPlainFile("pictures/2008/04/" + entry.name)) << entry.name;
    EXPECT_TRUE(isPlainFile("pictures/2008/04/t-" + entry.name)) << entry.name;
  }
  const std::string feedPath = "feeds/000101010000-1.xml";
  const std::string feed = readFile(feedPath);
  std::vector<std::string> addresses = addressesIn(feed, "href=&quot;");
  const std::vector<std::string> sources = addressesIn(feed, "src=&quot;");
  addresses.insert(addresses.end(), sources.begin(), sources.end());
  EXPECT_EQ(addresses.size(), 2 * std::size(entries));
  for (const std::string& address : addresses) {
    EXPECT_TRUE(std::all_of(address.begin(), address.end(), [](char c) {
      return static_cast<unsigned char>(c) < 128;
    })) << address;
    ASSERT_TRUE(address.starts_with("/photos/2008/04/")) << address;
    const std::string name = percentDecoded(address.substr(std::string("/photos/").size()));
    EXPECT_TRUE(isPlainFile("pictures/" + name)) << address;
  }
  EXPECT_NE(feed.find("/photos/2008/04/%D0%B2%D0%B5%D1%81%D0%BD%D0%B0-1.jpg"), std::string::npos);
  EXPECT_EQ(checkFeedTexts(feedPath, stamps, shown), "");
}

// The account after "Wrote to": the entries of the range written and left out, the feed files,
// the pictures copied, not found and without thumbnail. It is the same with one thread and
// with eight.
TEST_F(PicturesRun, AccountOfTheRunFollowsTheLastLine) {
  writeTestJpeg("in/good.jpg", 640, 480, {200, 40, 40});
  writeTestPng("in/good.png", 48, 64, {40, 90, 200});
  writeFile("in/text.jpg", "this is not a picture at all\r\n");
  // Where the system gives a test no unreadable file, the picture is simply missing.
  makeUnreadableFile("in/locked.jpg");
  writeFile(
      "diary.txt",
      dumpOf({{"2007/12/31 23:59", "Before the range", {"good.jpg"}},
              {"2008/04/25 14:05", "Kept", {"good.jpg", "missing.jpg", "text.jpg", "locked.jpg"}},
              {"2008/04/26 09:00", "Members only", {"good.png"}, "**BLIST1** Text.\r\n"},
              {"2008/05/01 00:00", "Also kept", {"good.png"}}}));
  const std::string answers = answerLines({"diary.txt", "in", "n", "feeds", "pictures", "2008",
                                           "/photos/", "80", "n", "n", "n", "n", "n", "y", ""});
  for (const int threads : {1, 8}) {
    std::filesystem::remove_all("pictures");
    makeDirs("pictures");
    setProgramThreads(threads);
    const ProgramRun run = runJotfeed(answers);
    setProgramThreads(0);
    ASSERT_EQ(run.exitStatus, 0) << threads << " threads\n" << run.output;
    const std::string output = pathsWithSlashes(afterStartSignal(run.output));
    EXPECT_EQ(output,
              "Processing: Kept [2008/04/25 14:05]\r\n"
              "Error (404) on: in/missing.jpg\r\n"
              "Error: Could not generate thumb for pictures/2008/04/kept-3.jpg\r\n"
              "Error (404) on: in/locked.jpg\r\n"
              "Processing: Also kept [2008/05/01 00:00]\r\n"
              "\r\n"
              "Complete!\r\n"
              "Wrote to feeds/200801010000-*.xml\r\n"
              "\r\n"
              "Entries written: 2 of 3 (1 left out by your answers)\r\n"
              "Feed files written: 1\r\n"
              "Pictures copied: 3 (not found: 2, without thumbnail: 1)\r\n")
        << threads << " threads";
  }
}

}  // namespace
}  // namespace jotfeed
