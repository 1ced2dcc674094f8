/*
 * Runs the feed writer on small in-memory entry tables and compares the files and the console
 * transcript with expected text, mostly byte for byte. A test fills the table and adjusts the
 * settings, calls the writer once or twice, then reads the results back from a working folder. A
 * fake image library and a scripted console stand in for the codecs and the terminal. The later
 * rollover tests size one body by arithmetic so that the first file lands at or near the size
 * limit.
 */
#include "feed/feed_writer.h"

#include <string>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/check_feed.h"
#include "support/fake_image_library.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {

namespace {

// Holds only while a test leaves the range at its default and looks at file 1; tests that move the
// range start spell out their own header. Its length is also used in the rollover arithmetic.
constexpr std::string_view kHeader1 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<rss version=\"2.0\">\r\n"
    "   <channel>\r\n"
    "      <title>JOTFEED Output [1]</title>\r\n"
    "      <description>0001/01/01 00:00 through 9999/12/31 23:59</description>\r\n";
// Written after the size check, so a file that is rolled over ends up longer than its measured
// size by these 23 bytes.
constexpr std::string_view kClosing =
    "   </channel>\r\n"
    "</rss>\r\n";
// What the markup expansion appends to a body without picture codes, escaped.
constexpr std::string_view kEmptyGallery = "&lt;p align=&quot;center&quot;&gt;&lt;/p&gt;";
// The publication date of an entry without a date line.
constexpr std::string_view kEmptyPubDate = "Thu,  Huh  ::00 EST";

// Fixture with one table, one set of settings and one console per test. The members are
// constructed before the constructor body runs, so `dir` exists by the time the folders are made.
class WriteFeeds : public ::testing::Test {
 protected:
  // The folder settings end in a slash because the writer joins them directly to the file name:
  // "feeds/" + "200901010000" + "-1.xml".
  WriteFeeds() {
    makeDirs("feeds");
    makeDirs("pictures");
    makeDirs("in");
    settings.feedDir = "feeds/";
    settings.pictures.incomingImageDir = "in/";
    settings.pictures.imageDir = printedPaths("pictures/");
  }

  // Fills the record for `number`, replacing its date, title and body if it was added before. The
  // returned reference lets a test attach an image list, which the tests here do before they add
  // another entry.
  DiaryEntry& add(int number, std::string date, std::string title, std::string body) {
    DiaryEntry& entry = entries.record(number);
    entry.date = std::move(date);
    entry.title = std::move(title);
    entry.body = std::move(body);
    // The count only grows, so adding a lower number again does not shrink the table.
    if (number > entries.entryCount) {
      entries.entryCount = number;
    }
    return entry;
  }

  // The table is passed by value, so the writer takes the bodies out of a copy and a test can call
  // this again with its records intact. The thread count stays at its default of 1.
  void write() { writeFeeds(console, images, entries, settings); }

  TempDir dir;
  ScriptedConsole console;
  FakeImageLibrary images;
  EntryTable entries;
  RunSettings settings;
};

// The first file is opened before the entry loop starts, so even a run that converts nothing
// leaves a complete, empty feed. The 2008 entry lies before the 2009 range and is counted neither
// as written nor as in range, hence "0 of 0".
TEST_F(WriteFeeds, RangeWithoutEntriesGivesOneFramedFile) {
  add(1, "2008/04/25 14:05", "Old", "text \r\n");
  settings.range.start = "2009/01/01 00:00";
  settings.range.end = "2009/12/31 23:59";
  write();
  EXPECT_EQ(readFile("feeds/200901010000-1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<rss version=\"2.0\">\r\n"
            "   <channel>\r\n"
            "      <title>JOTFEED Output [1]</title>\r\n"
            "      <description>2009/01/01 00:00 through 2009/12/31 23:59</description>\r\n"
            "   </channel>\r\n"
            "</rss>\r\n");
  EXPECT_FALSE(fileExists("feeds/200901010000-2.xml"));
  EXPECT_EQ(console.transcript(),
            "\r\nComplete!\r\nWrote to feeds/200901010000-*.xml\r\n"
            "\r\nEntries written: 0 of 0\r\nFeed files written: 1\r\nPictures copied: 0\r\n");
  EXPECT_EQ(checkFeed("feeds/200901010000-1.xml", {}), "");
}

// Items follow the entry numbers, not the dates: the April entry is number 1 and comes before the
// February one. The feed title loses its tags and has its ampersand escaped, while the progress
// line shows the title with its markup.
TEST_F(WriteFeeds, WritesOneItemPerConvertedEntry) {
  add(1, "2008/04/25 14:05", "<b>Hello</b> & bye", "line one \r\nline two \r\n");
  add(2, "2008/02/29 09:00", "", "x \r\n");
  write();
  EXPECT_EQ(readFile("feeds/000101010000-1.xml"),
            std::string(kHeader1) +
                "      <item>\r\n"
                "         <title>Hello &amp; bye</title>\r\n"
                "         <pubDate>Fri, 25 Apr 2008 14:05:00 EST</pubDate>\r\n"
                "         <description>line one line two " +
                std::string(kEmptyGallery) +
                "</description>\r\n"
                "      </item>\r\n"
                "      <item>\r\n"
                "         <title></title>\r\n"
                "         <pubDate>Fri, 29 Feb 2008 09:00:00 EST</pubDate>\r\n"
                "         <description>x " +
                std::string(kEmptyGallery) +
                "</description>\r\n"
                "      </item>\r\n" +
                std::string(kClosing));
  EXPECT_EQ(console.transcript(),
            "Processing: <b>Hello</b> & bye [2008/04/25 14:05]\r\n"
            "Processing:  [2008/02/29 09:00]\r\n"
            "\r\nComplete!\r\nWrote to feeds/000101010000-*.xml\r\n"
            "\r\nEntries written: 2 of 2\r\nFeed files written: 1\r\nPictures copied: 0\r\n");
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {"2008/04/25 14:05", "2008/02/29 09:00"}), "");
}

// Entry 1 is in range but its body is refused, so it counts as left out; entry 2 is outside the
// range and is in neither count. That gives 1 written of 2 in range.
TEST_F(WriteFeeds, LeftOutEntriesLeaveNoTrace) {
  writeFile("in/a.jpg", "jpeg bytes");
  DiaryEntry& restricted = add(1, "2008/04/25 14:05", "Secret", "**OKUONLY** hush \r\n");
  restricted.imageList = "http://h/a.jpg";
  DiaryEntry& outside = add(2, "2007/01/01 00:00", "Early", "old \r\n");
  outside.imageList = "http://h/a.jpg";
  add(3, "2008/05/01 00:00", "Kept", "ok \r\n");
  settings.range.start = "2008/01/01 00:00";
  write();
  EXPECT_EQ(console.transcript(),
            "Processing: Kept [2008/05/01 00:00]\r\n"
            "\r\nComplete!\r\nWrote to feeds/200801010000-*.xml\r\n"
            "\r\nEntries written: 1 of 2 (1 left out by your answers)\r\n"
            "Feed files written: 1\r\nPictures copied: 0\r\n");
  // Both left-out entries name a picture that does exist in the incoming folder, so a year folder
  // here would mean that pictures were exported before the entry was accepted.
  EXPECT_FALSE(fileExists("pictures/2008"));
  EXPECT_FALSE(fileExists("pictures/2007"));
  EXPECT_EQ(checkFeed("feeds/200801010000-1.xml", {"2008/05/01 00:00"}), "");
}

// The first picture is missing and the second is present. The copy is still named "my-day-2",
// since the number follows the position in the list and not the count of pictures found, and
// **PIX2** refers to that same position.
TEST_F(WriteFeeds, ProgressComesBeforeThePicturesOfItsEntry) {
  writeFile("in/b.png", "png bytes");
  images.setSize(printedPaths("pictures/2008/04/my-day-2.png"), {640, 480});
  DiaryEntry& entry = add(1, "2008/04/25 14:05", "My Day!", "see **PIX2** \r\n");
  entry.imageList = "http://h/a.jpg,http://h/b.png";
  settings.imagePrefix = "/photos/";
  write();
  EXPECT_EQ(console.transcript(),
            "Processing: My Day! [2008/04/25 14:05]\r\n"
            "Error (404) on: in/a.jpg\r\n"
            "\r\nComplete!\r\nWrote to feeds/000101010000-*.xml\r\n"
            "\r\nEntries written: 1 of 1\r\nFeed files written: 1\r\n"
            "Pictures copied: 1 (not found: 1)\r\n");
  EXPECT_EQ(readFile("pictures/2008/04/my-day-2.png"), "png bytes");
  ASSERT_EQ(images.thumbnails().size(), 1u);
  EXPECT_EQ(images.thumbnails()[0].target, printedPaths("pictures/2008/04/t-my-day-2.jpg"));
  // 640 by 480 comes down to 80 by 60, an eighth on both sides, so the proportions are kept.
  EXPECT_EQ(images.thumbnails()[0].size, (PictureSize{80, 60}));
  const std::string feed = readFile("feeds/000101010000-1.xml");
  EXPECT_NE(feed.find("<description>see &lt;a href=&quot;/photos/2008/04/my-day-2.png&quot;&gt;"
                      "&lt;img src=&quot;/photos/2008/04/t-my-day-2.jpg&quot; /&gt;&lt;/a&gt; "
                      "</description>"),
            std::string::npos)
      << feed;
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {"2008/04/25 14:05"}), "");
}

// Calling `record(3)` without touching `entryCount` is enough to make the loop reach number 3, so
// numbers 2 and 3 both give an item with no title.
TEST_F(WriteFeeds, DescriptionsCarryTheCleanedBodiesAndGapsConvertAsEmptyEntries) {
  add(1, "2008/04/25 14:05", "T", "**ADULT**<a href=\"/diary/1\">mine</a> **F-LINK:x** \r\n");
  entries.record(3);  // read with nothing in it; 2 is a gap
  settings.audience.includeAdultYouth = true;
  settings.range.start = "";  // lets the empty records of the gap through
  write();
  const std::string emptyItem =
      "      <item>\r\n"
      "         <title></title>\r\n"
      "         <pubDate>" +
      std::string(kEmptyPubDate) +
      "</pubDate>\r\n"
      "         <description>" +
      std::string(kEmptyGallery) +
      "</description>\r\n"
      "      </item>\r\n";
  EXPECT_EQ(readFile("feeds/-1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<rss version=\"2.0\">\r\n"
            "   <channel>\r\n"
            "      <title>JOTFEED Output [1]</title>\r\n"
            "      <description> through 9999/12/31 23:59</description>\r\n"
            "      <item>\r\n"
            "         <title>T</title>\r\n"
            "         <pubDate>Fri, 25 Apr 2008 14:05:00 EST</pubDate>\r\n"
            "         <description>mine (Original forum unavailable, sorry) " +
                std::string(kEmptyGallery) +
                "</description>\r\n"
                "      </item>\r\n" +
                emptyItem + emptyItem + std::string(kClosing));
  EXPECT_EQ(console.transcript(),
            "Processing: T [2008/04/25 14:05]\r\n"
            "Processing:  []\r\n"
            "Processing:  []\r\n"
            "\r\nComplete!\r\nWrote to feeds/-*.xml\r\n"
            "\r\nEntries written: 3 of 3\r\nFeed files written: 1\r\nPictures copied: 0\r\n");

  // Without link stripping the site anchor stays, pointing into the site.
  settings.range.start = "0001/01/01 00:00";
  // The second run reuses the table with entry 1 overwritten. The restored range start gives the
  // file another name, so the first run's output is not what is read here.
  settings.stripLinks = false;
  add(1, "2008/04/25 14:05", "T", "<a href=\"/diary/1\">mine</a> \r\n");
  write();
  EXPECT_NE(readFile("feeds/000101010000-1.xml")
                .find("<description>&lt;a href=&quot;https://www.oku-diary.example/diary/1&quot;"
                      "&gt;mine&lt;/a&gt; " +
                      std::string(kEmptyGallery) + "</description>"),
            std::string::npos);
}

class WriteFeedsRollover : public WriteFeeds {
 protected:
  // A body whose item brings file 1 to exactly `target` bytes.
  std::string bodyFillingFileTo(std::uint64_t target) {
    // Must match byte for byte what the writer emits around the description for the title "Big"
    // and this date; an entry with a title or date of another length would miss the target size.
    const std::string itemFrame =
        "      <item>\r\n"
        "         <title>Big</title>\r\n"
        "         <pubDate>Fri, 25 Apr 2008 14:05:00 EST</pubDate>\r\n"
        "         <description></description>\r\n"
        "      </item>\r\n";
    const std::uint64_t fixed = kHeader1.size() + itemFrame.size() + kEmptyGallery.size();
    // Each x is one byte and needs no escaping, and the line break at the end adds nothing to the
    // description. `target` must not be below `fixed`, because the subtraction is unsigned and
    // would wrap.
    return std::string(target - fixed, 'x') + "\r\n";
  }
};

// The size check runs before entry 2 is looked at, so the left-out entry is what triggers the new
// file, and entry 3 then lands in it. The changed range start has as many characters as the
// default, so the size arithmetic still holds.
TEST_F(WriteFeedsRollover, FileReachingTheLimitIsFinishedBeforeTheNextEntryNumber) {
  add(1, "2008/04/25 14:05", "Big", bodyFillingFileTo(kFeedSizeLimit));
  add(2, "2007/01/01 00:00", "Outside", "left out \r\n");
  add(3, "2008/04/26 00:00", "Next", "n \r\n");
  add(4, "2007/01/01 00:00", "Outside", "left out \r\n");
  settings.range.start = "2008/01/01 00:00";
  write();

  const std::string first = readFile("feeds/200801010000-1.xml");
  EXPECT_EQ(first.size(), kFeedSizeLimit + kClosing.size());
  EXPECT_EQ(first.find("Next"), std::string::npos);
  const std::string second = readFile("feeds/200801010000-2.xml");
  const std::string secondHeader =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<rss version=\"2.0\">\r\n"
      "   <channel>\r\n"
      "      <title>JOTFEED Output [2]</title>\r\n"
      "      <description>2008/01/01 00:00 through 9999/12/31 23:59</description>\r\n";
  EXPECT_EQ(second.substr(0, secondHeader.size()), secondHeader);
  EXPECT_NE(second.find("<title>Next</title>"), std::string::npos);
  EXPECT_FALSE(fileExists("feeds/200801010000-3.xml"));
  EXPECT_EQ(console.transcript(),
            "Processing: Big [2008/04/25 14:05]\r\n"
            "******2\r\n"
            "Processing: Next [2008/04/26 00:00]\r\n"
            "\r\nComplete!\r\nWrote to feeds/200801010000-*.xml\r\n"
            "\r\nEntries written: 2 of 2\r\nFeed files written: 2\r\nPictures copied: 0\r\n");
  EXPECT_EQ(checkFeed("feeds/200801010000-1.xml", {"2008/04/25 14:05"}), "");
  EXPECT_EQ(checkFeed("feeds/200801010000-2.xml", {"2008/04/26 00:00"}), "");
}

// At 524287 bytes the check does not fire, so the next item goes in whole and carries the file
// past the limit. No entry number follows, so no second file is opened.
TEST_F(WriteFeedsRollover, FileOneByteShortOfTheLimitTakesTheNextItem) {
  add(1, "2008/04/25 14:05", "Big", bodyFillingFileTo(kFeedSizeLimit - 1));
  add(2, "2008/04/26 00:00", "Next", "n \r\n");
  write();
  EXPECT_NE(readFile("feeds/000101010000-1.xml").find("<title>Next</title>"), std::string::npos);
  EXPECT_FALSE(fileExists("feeds/000101010000-2.xml"));
}

// The new file is opened before the restricted body is refused, and it stays as a complete feed
// without items.
TEST_F(WriteFeedsRollover, FullFileFollowedOnlyByLeftOutEntriesEndsWithAnEmptyFile) {
  add(1, "2008/04/25 14:05", "Big", bodyFillingFileTo(kFeedSizeLimit + 100));
  add(2, "2008/04/26 00:00", "Restricted", "**BLIST1** \r\n");
  write();
  EXPECT_EQ(readFile("feeds/000101010000-2.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<rss version=\"2.0\">\r\n"
            "   <channel>\r\n"
            "      <title>JOTFEED Output [2]</title>\r\n"
            "      <description>0001/01/01 00:00 through 9999/12/31 23:59</description>\r\n"
            "   </channel>\r\n"
            "</rss>\r\n");
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {"2008/04/25 14:05"}), "");
  EXPECT_EQ(checkFeed("feeds/000101010000-2.xml", {}), "");
}

// A folder with the name of file 2 makes opening it fail. File 1 was closed before that, so it is
// complete, and the rollover line is already printed, but no closing lines or summary follow.
TEST_F(WriteFeedsRollover, FailureKeepsWhatWasWritten) {
  add(1, "2008/04/25 14:05", "Big", bodyFillingFileTo(kFeedSizeLimit));
  add(2, "2008/04/26 00:00", "Next", "n \r\n");
  makeDirs("feeds/000101010000-2.xml");
  EXPECT_THROW(write(), RunFailure);
  EXPECT_EQ(readFile("feeds/000101010000-1.xml").size(), kFeedSizeLimit + kClosing.size());
  EXPECT_EQ(console.transcript(), "Processing: Big [2008/04/25 14:05]\r\n******2\r\n");
}

// Pictures are exported after the title and date are written but before the description starts, so
// the partial item stops exactly there. The exception skips the closing tags, and the partial file
// stays on disk.
TEST_F(WriteFeeds, FailureInsideAnItemLeavesTheFileUnclosed) {
  writeFile("in/a.jpg", "jpeg bytes");
  writeFile("pictures/2008", "a plain file where the year folder belongs");
  DiaryEntry& entry = add(1, "2008/04/25 14:05", "T", "b \r\n");
  entry.imageList = "http://h/a.jpg";
  EXPECT_THROW(write(), RunFailure);
  EXPECT_EQ(readFile("feeds/000101010000-1.xml"),
            std::string(kHeader1) +
                "      <item>\r\n"
                "         <title>T</title>\r\n"
                "         <pubDate>Fri, 25 Apr 2008 14:05:00 EST</pubDate>\r\n");
}

}  // namespace

}  // namespace jotfeed
