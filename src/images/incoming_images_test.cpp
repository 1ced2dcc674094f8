#include "images/incoming_images.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

using ::testing::ThrowsMessage;

constexpr std::string_view kNoImages = "Error: That directory does not seem to contain any images!";

TEST(CheckIncomingImages, EndsTheRunWithoutPicturesDirectlyInTheFolder) {
  TempDir dir;
  makeDirs("pics/sub");
  writeFile("pics/sub/a.jpg", "x");
  writeHiddenFile("pics/.hidden.jpg", "x");
  writeFile("pics/a.jpeg", "x");
  makeDirs("pics/folder.png");
  const EntryTable entries;
  for (const char* answer : {"pics", "pics/", "missing"}) {
    ScriptedConsole console({answer});
    EXPECT_THAT([&] { checkIncomingImages(console, entries); }, ThrowsMessage<EarlyEnd>(kNoImages))
        << "answer \"" << answer << '"';
    EXPECT_EQ(console.transcript(), "Location of incoming image directory --> ");
  }
  ScriptedConsole withNul({std::string("pics/sub\0/", 10)});
  EXPECT_THROW(checkIncomingImages(withNul, entries), EarlyEnd);
}

TEST(CheckIncomingImages, AcceptsAnyCaseOfTheThreeExtensionsAndSkipsTheCheckUnlessYes) {
  TempDir dir;
  const EntryTable entries;
  for (const char* picture : {"A.PNG", "b.Gif", "c.jpg"}) {
    const std::string folder = std::string("pics-") + picture;
    makeDirs(folder);
    writeFile(folder + "/" + picture, "x");
    for (const char* key : {"n", "\r", "\x1b[A", "yes"}) {
      ScriptedConsole console({folder, key});
      EXPECT_EQ(checkIncomingImages(console, entries), folder + kSep);
      EXPECT_EQ(console.transcript(), "Location of incoming image directory --> OK: " + folder +
                                          kSep + "\r\nConfirm images? (y/n)\r\n\r\n")
          << "key \"" << key << '"';
    }
  }
  EXPECT_FALSE(fileExists("failedimages.txt"));
}

EntryTable entriesNaming() {
  EntryTable entries;
  DiaryEntry& first = entries.record(1);
  first.title = "First";
  first.date = "2008/04/25 14:05";
  first.imageList = "http://p.example/a.jpg, http://p.example/gone.jpg,bare.jpg";
  DiaryEntry& second = entries.record(2);
  second.title = "Second";
  second.date = "2008/04/26 09:00";
  second.imageList = "\"http://p.example/a.jpg\",http://p.example/A.JPG,http://p.example/.h.jpg";
  // Number 3 is a gap; number 4 is still visited, though only two entries were counted.
  entries.record(4).imageList = "http://p.example/beyond.jpg";
  entries.entryCount = 2;
  return entries;
}

TEST(CheckIncomingImages, CountsEveryNamedPictureAndReportsTheMissingOnes) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  writeHiddenFile("pics/.h.jpg", "x");
  makeDirs("pics/sub");
  writeFile("failedimages.txt", "an older, longer report that must be replaced entirely");
  const std::string pics = "pics" + kSep;
  ScriptedConsole console({pics, "Y"});
  EXPECT_EQ(checkIncomingImages(console, entriesNaming()), pics);
  // POSIX looks A.JPG up byte for byte and misses it; Windows finds a.jpg in any case.
  EXPECT_EQ(console.transcript(), "Location of incoming image directory --> OK: " + pics +
                                      "\r\n"
                                      "Confirm images? (y/n)\r\n" +
                                      (kNamesAreExact ? "Images found: 2\r\n"
                                                        "Missing images: 4\r\n"
                                                      : "Images found: 3\r\n"
                                                        "Missing images: 3\r\n") +
                                      "Written to failedimages.txt\r\n"
                                      "\r\n");
  EXPECT_EQ(readFile("failedimages.txt"),
            "First 2008/04/25 14:05 [1]\r\n" + pics + "gone.jpg\r\n\r\n" +
                (kNamesAreExact ? "Second 2008/04/26 09:00 [2]\r\n" + pics + "A.JPG\r\n\r\n" : "") +
                "Second 2008/04/26 09:00 [2]\r\n" + pics + ".h.jpg\r\n\r\n" + "  [4]\r\n" + pics +
                "beyond.jpg\r\n\r\n" + "\r\n");
  EXPECT_FALSE(fileExists("pics/failedimages.txt"));
}

TEST(CheckIncomingImages, WritesNoReportWhenNothingIsMissing) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  writeFile("failedimages.txt", "old");
  EntryTable entries;
  entries.record(1).imageList = "http://p.example/a.jpg,http://p.example/a.jpg";
  entries.record(2).imageList = "";
  entries.entryCount = 2;
  ScriptedConsole console({"pics", "y"});
  checkIncomingImages(console, entries);
  EXPECT_EQ(console.transcript(), "Location of incoming image directory --> OK: pics" + kSep +
                                      "\r\n"
                                      "Confirm images? (y/n)\r\n"
                                      "Images found: 2\r\n"
                                      "\r\n");
  EXPECT_EQ(readFile("failedimages.txt"), "old");
}

TEST(CheckIncomingImages, FailsWhenTheReportCannotBeCreated) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  makeDirs("failedimages.txt");
  ScriptedConsole console({"pics", "y"});
  EXPECT_THROW(checkIncomingImages(console, entriesNaming()), RunFailure);
}

}  // namespace
}  // namespace jotfeed
