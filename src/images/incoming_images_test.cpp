/*
 * Checks the folder probe, the picture count and the report file against folders made in a
 * temporary directory. The count test feeds a small entry table through countEntryPictures and
 * compares the whole report text, so the order of entries and items matters as well as the totals.
 */
#include "images/incoming_images.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/program_text.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

TEST(HoldsPictures, FindsAnyCaseOfTheThreeExtensionsDirectlyInTheFolder) {
  TempDir dir;
  makeDirs("none/sub");
  // The files and the folder made here each miss narrowly: one lies a level too deep, one is
  // hidden, one ends in ".jpeg" and one is a folder.
  writeFile("none/sub/a.jpg", "x");
  writeHiddenFile("none/.hidden.jpg", "x");
  writeFile("none/a.jpeg", "x");
  makeDirs("none/folder.png");
  EXPECT_FALSE(holdsPictures("none" + kSep));
  EXPECT_FALSE(holdsPictures("missing" + kSep));
  for (const char* picture : {"A.PNG", "b.Gif", "c.jpg"}) {
    // Each picture gets a folder of its own, so that each extension has to be recognised without
    // help from the others.
    const std::string folder = std::string("pics-") + picture;
    makeDirs(folder);
    writeFile(folder + "/" + picture, "x");
    EXPECT_TRUE(holdsPictures(folder + kSep)) << picture;
  }
  EXPECT_EQ(incomingFolder("pics"), "pics" + kSep);
  EXPECT_EQ(incomingFolder("pics" + kSep), "pics" + kSep);
  EXPECT_EQ(incomingFolder(""), kSep);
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

TEST(CountEntryPictures, CountsEveryNamedPictureAndReportsTheMissingOnes) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  writeHiddenFile("pics/.h.jpg", "x");
  makeDirs("pics/sub");
  const std::string pics = "pics" + kSep;
  // With exact names, a.jpg is found twice, plain and quoted, while gone.jpg, A.JPG, .h.jpg and
  // beyond.jpg are missing. bare.jpg has no address before it and enters neither count.
  const PictureCount count = countEntryPictures(entriesNaming(), pics);
  // POSIX looks A.JPG up byte for byte and misses it; Windows finds a.jpg in any case.
  EXPECT_EQ(count.found, kNamesAreExact ? 2 : 3);
  EXPECT_EQ(count.missing, kNamesAreExact ? 4 : 3);
  // Entry 4 has neither title nor date, so only the two blanks around them remain before "[4]".
  EXPECT_EQ(count.missingReport,
            "First 2008/04/25 14:05 [1]\r\n" + pics + "gone.jpg\r\n\r\n" +
                (kNamesAreExact ? "Second 2008/04/26 09:00 [2]\r\n" + pics + "A.JPG\r\n\r\n" : "") +
                "Second 2008/04/26 09:00 [2]\r\n" + pics + ".h.jpg\r\n\r\n" + "  [4]\r\n" + pics +
                "beyond.jpg\r\n\r\n");

  // Naming one picture twice counts it twice, and an empty list adds nothing.
  EntryTable twice;
  twice.record(1).imageList = "http://p.example/a.jpg,http://p.example/a.jpg";
  twice.record(2).imageList = "";
  twice.entryCount = 2;
  const PictureCount found = countEntryPictures(twice, pics);
  EXPECT_EQ(found.found, 2);
  EXPECT_EQ(found.missing, 0);
  EXPECT_EQ(found.missingReport, "");
}

TEST(WriteMissingReport, ReplacesTheOldReportOrFails) {
  TempDir dir;
  writeFile("failedimages.txt", "an older, longer report that must be replaced entirely");
  writeMissingReport("x\r\n\r\n");
  EXPECT_EQ(readFile("failedimages.txt"), "x\r\n\r\n\r\n");
  std::filesystem::remove("failedimages.txt");
  // A folder of the report's name keeps the file from being opened for writing.
  makeDirs("failedimages.txt");
  EXPECT_THROW(writeMissingReport("x"), RunFailure);
}

}  // namespace
}  // namespace jotfeed
