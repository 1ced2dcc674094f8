// Whole runs of the built program that write feeds: the answers piped in, the feed files
// compared byte for byte with golden files, and every feed file read by a real XML parser and
// a real feed reader.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/check_feed.h"
#include "support/golden.h"
#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// Answers from the dump path to the start signal: no image check, feeds into "feeds", pictures
// into "pictures" under the prefix "/photos/" at size 80; `includes` holds the five keys of the
// include questions.
std::string answersFor(const std::string& range, const std::string& includes = "nnnnn") {
  std::vector<std::string> answers = {"diary.txt", "in",  "n",        "feeds",
                                      "pictures",  range, "/photos/", "80"};
  for (const char key : includes) {
    answers.push_back(std::string(1, key));
  }
  answers.push_back("y");  // strip internal links
  answers.push_back("");   // the start signal
  return answerLines(answers);
}

class FeedRun : public ::testing::Test {
 protected:
  FeedRun() {
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
    writeFile("in/probe.jpg", "lets the picture folder pass its probe");
  }

  TempDir dir;
};

TEST_F(FeedRun, MarkupDumpGivesTheGoldenFeed) {
  writeFile("diary.txt", readFile(testDataPath("markup-diary.txt")));
  const ProgramRun run = runJotfeed(answersFor("", "ynnny"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;

  const std::string feedPath = "feeds/000101010000-1.xml";
  expectGolden(feedPath, "markup-feed-1.xml");
  // Read with "/" for the separator, the console text is the same on every system.
  writeFile("console.txt", pathsWithSlashes(afterStartSignal(run.output)));
  expectGolden("console.txt", "markup-console.txt");
  EXPECT_EQ(checkFeed(feedPath, {"2008/04/25 14:05", "2008/04/26 09:00", "2008/05/01 00:00",
                                 "2008/05/02 12:30", "2008/05/03 18:45", "2008/05/04 07:00",
                                 "2008/05/05 10:10", "2008/05/07 23:59"}),
            "");

  // The behaviours the golden file holds that matter most, spelled out.
  const std::string feed = readFile(feedPath);
  EXPECT_NE(feed.find("         <title>Hello &amp; bye</title>\r\n"), std::string::npos);
  EXPECT_NE(feed.find("gone. line one line two &lt;p align="), std::string::npos);
  EXPECT_EQ(feed.find('\0'), std::string::npos);
  EXPECT_EQ(feed.find("Stays on the site"), std::string::npos);
  EXPECT_NE(
      afterStartSignal(run.output).find("Processing: <b>Hello</b> & bye [2008/04/25 14:05]\r\n"),
      std::string::npos);
  EXPECT_FALSE(fileExists("feeds/000101010000-2.xml"));
  EXPECT_FALSE(fileExists("pictures/2008"));  // every picture of the dump is missing
}

// One entry as large as a dump may hold keeps the whole run within twice the dump's size and
// 64 MB: each step of the entry's conversion lets go of its copies before the next one copies
// the body. The body's lines carry every kind of code the steps remove, rewrite or expand.
TEST_F(FeedRun, AGiantEntryKeepsTheRunWithinTwiceTheDumpAnd64MB) {
  if (!kPeakMemoryIsTheProgramsOwn) {
    GTEST_SKIP() << "the sanitizer keeps memory of its own beside the program's";
  }
  constexpr long long kMiB = 1 << 20;
  const std::string plain = "Some ordinary words of a long day, written down late at night.\r\n";
  const std::string codes =
      "**BLIST1**a list**BLIST1END** <a href=\"/diary/7\">a link</a> **F-LINK:1** **TC** "
      "**ONLINE5** **USERxEND** **PIX** <b>bold</b> & caf\xC3\xA9 **LINK**\r\n";
  std::string body;
  while (body.size() < 64 * kMiB) {
    for (int i = 0; i < 20; ++i) {
      body += plain;
    }
    body += codes;
  }
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Giant", {}, body}}));
  const long long dumpSize = static_cast<long long>(std::filesystem::file_size("diary.txt"));
  body.clear();
  body.shrink_to_fit();
  const ProgramRun run = runJotfeed(answersFor("", "yyyyy"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_LT(run.peakMemoryBytes, 2 * dumpSize + 64 * kMiB);
}

// Diaries written in UTF-8 (letters of 2, 3 and 4 bytes), in Windows-1252, and in both: a feed
// reader shows every title and description with the letters the writer typed, and the console
// shows the titles with those letters too, in UTF-8.
TEST_F(FeedRun, LettersBeyondAsciiReachTheReader) {
  struct Entry {
    std::string title, body;   // as the dump holds them
    ItemText shown;            // as the reader must show them, in UTF-8
    std::string console = {};  // the title in its "Processing: " line, when not shown.title
  };
  struct Case {
    std::string name;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"UTF-8",
       {{"<b>Caf\xC3\xA9</b> in Z\xC3\xBCrich \xE2\x80\x93 na\xC3\xAFve",  // Café ... naïve
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
         "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5\r\n",
         {"Caf\xC3\xA9 in Z\xC3\xBCrich \xE2\x80\x93 na\xC3\xAFve",
          "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
          "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5"},
         "<b>Caf\xC3\xA9</b> in Z\xC3\xBCrich \xE2\x80\x93 na\xC3\xAFve"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x8F",  // a summer in Tokyo
         "\xF0\x9F\x98\x80 \xF0\x9F\x8C\xB8 \xE6\xA1\x9C & \xF0\x90\x8D\x88\r\n",
         {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x8F",
          "\xF0\x9F\x98\x80 \xF0\x9F\x8C\xB8 \xE6\xA1\x9C & \xF0\x90\x8D\x88"}}}},
      {"Windows-1252",
       {{"Caf\xE9 na\xEFve \x93quoted\x94 \x80",
         "Stra\xDF"
         "e in M\xFCnchen \x96 \xC5ngstr\xF6m\r\n",
         {"Caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC",
          "Stra\xC3\x9F"
          "e in M\xC3\xBCnchen \xE2\x80\x93 \xC3\x85ngstr\xC3\xB6m"}}}},
      {"mixed",
       {{"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xFC\xDF"
         "e aus K\xF6ln\r\n",
         {"Gr\xC3\xBC\xC3\x9F"
          "e",
          "Gr\xC3\xBC\xC3\x9F"
          "e aus K\xC3\xB6ln"}},
        {"Caf\xC3\xA9 und Caf\xE9",
         "na\xC3\xAFve, na\xEFve\r\n",
         {"Caf\xC3\xA9 und Caf\xC3\xA9", "na\xC3\xAFve, na\xC3\xAFve"}}}},
  };
  for (const Case& c : cases) {
    std::vector<DumpEntry> dump;
    std::vector<std::string> stamps;
    std::vector<ItemText> shown;
    std::string processing;
    for (const Entry& entry : c.entries) {
      const std::string date = "2008/04/2" + std::to_string(dump.size() + 1) + " 10:00";
      dump.push_back({date, entry.title, {}, entry.body});
      stamps.push_back(date);
      shown.push_back(entry.shown);
      processing += "Processing: " + (entry.console.empty() ? entry.shown.title : entry.console) +
                    " [" + date + "]\r\n";
    }
    writeFile("diary.txt", dumpOf(dump));
    const ProgramRun run = runJotfeed(answersFor(""));
    ASSERT_EQ(run.exitStatus, 0) << c.name << "\n" << run.output;
    const std::string written = std::to_string(c.entries.size());
    EXPECT_EQ(afterStartSignal(run.output),
              processing + "\r\n" +
                  completeLines("feeds/000101010000-*.xml",
                                "Entries written: " + written + " of " + written +
                                    "\r\nFeed files written: 1\r\nPictures copied: 0\r\n"))
        << c.name;
    EXPECT_EQ(checkFeedTexts("feeds/000101010000-1.xml", stamps, shown), "") << c.name;
  }
}

// An angle bracket that opens no tag is part of the title; tags still go.
TEST_F(FeedRun, TitlesKeepAngleBracketsThatOpenNoTag) {
  struct Title {
    std::string typed, inFeed, shown;
  };
  const std::vector<Title> titles = {
      {"Tom & Jerry <3 \"Zitate\"", "Tom &amp; Jerry &lt;3 &quot;Zitate&quot;",
       "Tom & Jerry <3 \"Zitate\""},
      {"one > two", "one &gt; two", "one > two"},
      {"a <= b", "a &lt;= b", "a <= b"},
      {"<i>x</i> < y", "x &lt; y", "x < y"},
      {"Hello <i>World</i>", "Hello World", "Hello World"},
  };
  std::vector<DumpEntry> dump;
  std::vector<std::string> stamps;
  std::vector<ItemText> shown;
  for (const Title& title : titles) {
    const std::string date = "2008/04/2" + std::to_string(dump.size() + 1) + " 10:00";
    dump.push_back({date, title.typed, {}, "Text.\r\n"});
    stamps.push_back(date);
    shown.push_back({title.shown, "Text."});
  }
  writeFile("diary.txt", dumpOf(dump));
  const ProgramRun run = runJotfeed(answersFor(""));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const std::string feed = readFile("feeds/000101010000-1.xml");
  for (const Title& title : titles) {
    EXPECT_NE(feed.find("         <title>" + title.inFeed + "</title>\r\n"), std::string::npos)
        << title.typed << "\n"
        << feed;
  }
  EXPECT_EQ(checkFeedTexts("feeds/000101010000-1.xml", stamps, shown), "");
}

TEST_F(FeedRun, RangeWithoutEntriesGivesOnlyTheFrame) {
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {}, "a\r\n"},
                                 {"2008/04/26 09:00", "Two", {}, "b\r\n"}}));
  const ProgramRun run = runJotfeed(answersFor("2009"));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(afterStartSignal(run.output), "\r\n" + completeLines("feeds/200901010000-*.xml",
                                                                 "Entries written: 0 of 0\r\n"
                                                                 "Feed files written: 1\r\n"
                                                                 "Pictures copied: 0\r\n"));
  EXPECT_EQ(readFile("feeds/200901010000-1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<rss version=\"2.0\">\r\n"
            "   <channel>\r\n"
            "      <title>JOTFEED Output [1]</title>\r\n"
            "      <description>2009/01/01 00:00 through 2009/12/31 23:59</description>\r\n"
            "   </channel>\r\n"
            "</rss>\r\n");
  EXPECT_EQ(checkFeed("feeds/200901010000-1.xml", {}), "");
  EXPECT_FALSE(fileExists("feeds/200901010000-2.xml"));
}

// A range typed the other way round covers both of its ends whole.
TEST_F(FeedRun, ReversedRangeCoversBothEnds) {
  writeFile("diary.txt", dumpOf({{"2008/12/31 23:59", "Before", {}, "a\r\n"},
                                 {"2009/01/01 00:00", "First", {}, "b\r\n"},
                                 {"2010/07/01 12:00", "Middle", {}, "c\r\n"},
                                 {"2010/12/31 23:59", "Last", {}, "d\r\n"},
                                 {"2011/01/01 00:00", "After", {}, "e\r\n"}}));
  struct Case {
    std::string answer, start, end, stem;
    std::vector<std::string> stamps;
  };
  const Case cases[] = {
      {"2010 - 2009",
       "2009/01/01 00:00",
       "2010/12/31 23:59",
       "200901010000",
       {"2009/01/01 00:00", "2010/07/01 12:00", "2010/12/31 23:59"}},
      {"2010/07/01 12:00 - 2009/01/01",
       "2009/01/01 00:00",
       "2010/07/01 12:00",
       "200901010000",
       {"2009/01/01 00:00", "2010/07/01 12:00"}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runJotfeed(answersFor(c.answer));
    ASSERT_EQ(run.exitStatus, 0) << c.answer << "\n" << run.output;
    EXPECT_NE(run.output.find("Processing entries between " + c.start + " and " + c.end +
                              "\r\nEntries in this date range: " + std::to_string(c.stamps.size()) +
                              "\r\n"),
              std::string::npos)
        << c.answer << "\n"
        << run.output;
    const std::string feedPath = "feeds/" + c.stem + "-1.xml";
    EXPECT_NE(
        readFile(feedPath).find("<description>" + c.start + " through " + c.end + "</description>"),
        std::string::npos)
        << c.answer;
    EXPECT_EQ(checkFeed(feedPath, c.stamps), "") << c.answer;
  }
}

// The date of entry `number` in the numbering tests: one day of May 2008 per number.
std::string dateOfNumber(int number) {
  const int day = number % 28 + 1;
  return std::string("2008/05/") + (day < 10 ? "0" : "") + std::to_string(day) + " 12:00";
}

// Entry `number` dated by its number, titled "Entry " + number and naming the picture
// "p" + number + ".jpg", which is missing.
std::string numberedEntry(int number) {
  const std::string written = std::to_string(number);
  return dumpEntry(number, dateOfNumber(number), "Entry " + written,
                   pictureList({"p" + written + ".jpg"}), "Body " + written + "\r\n");
}

TEST_F(FeedRun, EveryEntryUpToTheHighestNumberReadIsConverted) {
  struct Case {
    std::string name, dump;
    int imported;
    std::vector<int> converted;  // the numbers that hold an entry, lowest to highest
  };
  const Case cases[] = {
      {"a gap",
       numberedEntry(1) + numberedEntry(2) + numberedEntry(3) + numberedEntry(4) +
           numberedEntry(5) + numberedEntry(7) + kDumpEnd,
       6,
       {1, 2, 3, 4, 5, 7}},
      {"numbers from 101 on, out of order",
       numberedEntry(102) + numberedEntry(101) + numberedEntry(103) + kDumpEnd,
       3,
       {101, 102, 103}},
      {"a duplicate",
       numberedEntry(1) + numberedEntry(2) + numberedEntry(2) + numberedEntry(3) + kDumpEnd,
       4,
       {1, 2, 3}},
      // Without the line after its title, entry 1 takes in entry 2 as body lines.
      {"an entry swallowed by a missing line",
       entryHeader("1") + "Date: " + dateOfNumber(1) + "\r\nImages: " + pictureList({"p1.jpg"}) +
           "\r\nTitle: Entry 1\r\n" + numberedEntry(2) + numberedEntry(3) + kDumpEnd,
       2,
       {1, 3}},
  };
  for (const Case& c : cases) {
    writeFile("diary.txt", c.dump);
    std::vector<std::string> answers = {"diary.txt", "in",       "y",  "feeds", "pictures",
                                        "",          "/photos/", "80", "n",     "n",
                                        "n",         "n",        "n",  "y",     ""};
    const ProgramRun run = runJotfeed(answerLines(answers));
    ASSERT_EQ(run.exitStatus, 0) << c.name << "\n" << run.output;
    const std::string count = std::to_string(c.converted.size());
    EXPECT_NE(run.output.find("Imported " + std::to_string(c.imported) +
                              " diary entries.\r\n"
                              "Date range: " +
                              dateOfNumber(c.converted.back()) + " to " +
                              dateOfNumber(c.converted.front()) + "\r\n"),
              std::string::npos)
        << c.name << "\n"
        << run.output;
    EXPECT_NE(run.output.find("Images found: 0\r\nMissing images: " + count + "\r\n"),
              std::string::npos)
        << c.name << "\n"
        << run.output;
    EXPECT_NE(run.output.find("Entries in this date range: " + count + "\r\n"), std::string::npos)
        << c.name << "\n"
        << run.output;
    std::string processing;
    std::vector<std::string> stamps;
    for (const int number : c.converted) {
      const std::string written = std::to_string(number);
      processing += "Processing: Entry " + written + " [" + dateOfNumber(number) + "]\r\n" +
                    printedPaths("Error (404) on: in/p" + written + ".jpg\r\n");
      stamps.push_back(dateOfNumber(number));
    }
    EXPECT_EQ(afterStartSignal(run.output),
              processing + "\r\n" +
                  completeLines("feeds/000101010000-*.xml",
                                "Entries written: " + count + " of " + count +
                                    "\r\nFeed files written: 1\r\nPictures copied: 0 (not found: " +
                                    count + ")\r\n"))
        << c.name;
    EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", stamps), "") << c.name;
  }
}

// Seven entries of about 212 KB of description each: three fill file 1 past the limit, three
// more file 2, and the last goes into file 3.
class FeedRollover : public FeedRun {
 protected:
  FeedRollover() {
    std::string bigBody;
    for (int line = 0; line < 2100; ++line) {
      bigBody += std::string(100, 'x') + "\r\n";
    }
    std::vector<DumpEntry> entries;
    for (int i = 1; i <= 7; ++i) {
      entries.push_back(
          {stamps[static_cast<std::size_t>(i - 1)], "Big " + std::to_string(i), {}, bigBody});
    }
    writeFile("diary.txt", dumpOf(entries));
  }

  const std::vector<std::string> stamps = {
      "2008/01/01 10:00", "2008/01/02 10:00", "2008/01/03 10:00", "2008/01/04 10:00",
      "2008/01/05 10:00", "2008/01/06 10:00", "2008/01/07 10:00"};
};

TEST_F(FeedRollover, FullFilesAreFollowedByTheNextNumber) {
  const ProgramRun run = runJotfeed(answersFor(""));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(afterStartSignal(run.output),
            "Processing: Big 1 [2008/01/01 10:00]\r\n"
            "Processing: Big 2 [2008/01/02 10:00]\r\n"
            "Processing: Big 3 [2008/01/03 10:00]\r\n"
            "******2\r\n"
            "Processing: Big 4 [2008/01/04 10:00]\r\n"
            "Processing: Big 5 [2008/01/05 10:00]\r\n"
            "Processing: Big 6 [2008/01/06 10:00]\r\n"
            "******3\r\n"
            "Processing: Big 7 [2008/01/07 10:00]\r\n"
            "\r\n" +
                completeLines("feeds/000101010000-*.xml",
                              "Entries written: 7 of 7\r\n"
                              "Feed files written: 3\r\n"
                              "Pictures copied: 0\r\n"));

  const std::string secondHeader =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<rss version=\"2.0\">\r\n"
      "   <channel>\r\n"
      "      <title>JOTFEED Output [2]</title>\r\n";
  EXPECT_EQ(readFile("feeds/000101010000-2.xml").substr(0, secondHeader.size()), secondHeader);
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {stamps[0], stamps[1], stamps[2]}), "");
  EXPECT_EQ(checkFeed("feeds/000101010000-2.xml", {stamps[3], stamps[4], stamps[5]}), "");
  EXPECT_EQ(checkFeed("feeds/000101010000-3.xml", {stamps[6]}), "");
  EXPECT_FALSE(fileExists("feeds/000101010000-4.xml"));
}

TEST_F(FeedRollover, NextFileTakenByAFolderEndsInTheTrap) {
  makeDirs("feeds/000101010000-2.xml");
  const ProgramRun run = runJotfeed(answersFor(""));
  EXPECT_EQ(run.exitStatus, 2);
  // The trap names the last entry header of the dump, not the entry being converted.
  EXPECT_EQ(afterStartSignal(run.output),
            "Processing: Big 1 [2008/01/01 10:00]\r\n"
            "Processing: Big 2 [2008/01/02 10:00]\r\n"
            "Processing: Big 3 [2008/01/03 10:00]\r\n"
            "******2\r\n" +
                trapLines(7));
  // File 1 was finished before file 2 was attempted, and stays.
  EXPECT_EQ(checkFeed("feeds/000101010000-1.xml", {stamps[0], stamps[1], stamps[2]}), "");
}

TEST_F(FeedRun, FirstFileTakenByAFolderEndsInTheTrap) {
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {}, "a\r\n"},
                                 {"2008/04/26 09:00", "Two", {}, "b\r\n"},
                                 {"2008/04/27 09:00", "Three", {}, "c\r\n"}}));
  makeDirs("feeds/000101010000-1.xml");
  const ProgramRun run = runJotfeed(answersFor(""));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(afterStartSignal(run.output), trapLines(3));
}

// The bundled sample, run the way the demo runs it: from inside a fresh output folder with
// the bundled answers file.
TEST(ExampleRun, SampleDiaryConvertsEndToEnd) {
  TempDir dir;
  std::filesystem::copy(std::string(JOTFEED_SOURCE_DIR) + "/examples", "examples",
                        std::filesystem::copy_options::recursive);
  makeDirs("demo-output/feeds");
  makeDirs("demo-output/pictures");
  std::filesystem::current_path("demo-output");
  const ProgramRun run = runJotfeed(readFile("../examples/answers.txt"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Images found: 7\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;

  expectGolden("feeds/000101010000-1.xml", "example-feed-1.xml");
  EXPECT_EQ(
      checkFeed("feeds/000101010000-1.xml",
                {"2008/11/30 21:40", "2008/10/12 16:05", "2008/09/01 08:15", "2008/06/21 22:30",
                 "2008/04/25 14:05", "2008/02/29 09:00", "2007/12/24 18:00", "2007/09/15 10:10",
                 "2007/05/01 07:30", "2007/03/10 11:00"}),
      "");
  for (const char* copy : {"2008/10/autumn-walk--bleavesb-2.png", "2008/06/midsummer-1.jpg",
                           "2007/05/garden-2.jpg", "2008/10/t-autumn-walk--bleavesb-3.jpg"}) {
    EXPECT_TRUE(fileExists(std::string("pictures/") + copy)) << copy;
  }
}

}  // namespace
}  // namespace jotfeed
