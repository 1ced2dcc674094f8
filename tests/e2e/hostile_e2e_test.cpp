// Whole runs on hostile input: dumps of every shape and size, answers with any bytes or ending
// early, picture names that point elsewhere, broken and oversized pictures, and writes that
// fail halfway. Each run must end in its fixed message, the error trap or a picture notice,
// and leave everything outside the chosen folders as it was, with nothing removed anywhere.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/check_feed.h"
#include "support/literal_characters.h"
#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "support/tree_snapshot.h"

namespace jotfeed {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Relative to the working folder of the running test. `run` lists it among the paths that may
// change, because tests that call `run` in a loop write the same feed again.
const std::string kFeed = "feeds/000101010000-1.xml";

// An entry whose body is the one line `body`.
std::string entry(int number, std::string_view date, std::string_view title,
                  std::string_view pictures = "", std::string_view body = "Text.") {
  // `body` becomes a std::string because a string_view cannot be joined with `+` to a literal. The
  // CR LF closes the last body line, so the next header or kDumpEnd starts a line of its own.
  return dumpEntry(number, date, title, pictures, std::string(body) + "\r\n");
}

// The answers of a whole run; `changes` replaces answers by their position (0 is the dump).
std::string answers(const std::vector<std::pair<int, std::string>>& changes = {}) {
  // Tests change answers by index, so inserting one here shifts their meaning: 1 is the incoming
  // picture folder, 2 asks for the report in failedimages.txt, 3 and 4 are the feed and picture
  // folders, 7 is the thumbnail size and 14 is the start signal.
  std::vector<std::string> lines = {"diary.txt", "in", "n", "feeds", "pictures", "",  "/p/", "80",
                                    "y",         "y",  "y", "y",     "y",        "n", ""};
  for (const auto& [position, answer] : changes) {
    // The index is not checked, so a position must lie in 0 to 14. When a position is given twice,
    // the later answer stands.
    lines[static_cast<std::size_t>(position)] = answer;
  }
  return answerLines(lines);
}

// Every byte value from `first` to 255, except those listed.
std::string everyByte(int first, std::string_view except) {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int value = first; value < 256; ++value) {
    const char c = static_cast<char>(value);
    // `except` usually comes from a literal, whose view stops at a byte 0, so byte 0 cannot be
    // left out that way. With "\r\x1a" from 0 on, 254 of the 256 values remain.
    if (except.find(c) == std::string_view::npos) {
      bytes += c;
    }
  }
  return bytes;
}

// Well-formed UTF-8 without control bytes (other than CR LF line ends), C1 controls, U+FFFE and
// U+FFFF.
bool isFeedText(std::string_view text) {
  // No step in the loop header: a character outside ASCII takes several bytes, so the two branches
  // below advance by different amounts.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // CR counts only with LF right after it, and LF only with CR right before it. In "\r\r\n" the
    // first CR therefore fails the text, as does a lone LF at the start.
    const bool lineEnd = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                         (c == '\n' && i > 0 && text[i - 1] == '\r');
    if (c > 127) {
      const literal::Utf8Character sequence = literal::utf8CharacterAt(text.substr(i));
      // Length 0 stands for bytes that form no valid sequence. It has to be caught here, since
      // adding 0 to `i` would loop for ever.
      if (sequence.length == 0 || literal::isLeftOutOfFeeds(sequence.code)) {
        return false;
      }
      // Skips the whole sequence, so that its continuation bytes are not taken for the start of
      // another character.
      i += sequence.length;
      continue;
    }
    // A tab is refused too: of the bytes below 32, only a paired CR or LF gets through.
    if (!lineEnd && (c < 32 || c == 127)) {
      return false;
    }
    ++i;
  }
  return true;
}

// A fresh working folder with the three folders of a run and a few bystanders that no run may
// touch. `run` checks the tree after the program has ended.
class HostileRun : public ::testing::Test {
 protected:
  // `dir` is a member and so is built before this body runs; the relative paths below already lead
  // into the fresh folder.
  HostileRun() {
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
    makeDirs("elsewhere");
    // Bait for the picture names that try to climb out of in/. It is no real picture, only text
    // whose change or loss the snapshots would show.
    writeFile("elsewhere/keep.jpg", "not to be touched");
    writeFile("keep.txt", "bystander");
    // 64 by 48 at a thumbnail size of 80 gives 80 by 60 (48 * 80 / 64 = 60), the size tests expect
    // of its thumbnails.
    writeTestJpeg("in/a.jpg", 64, 48, {200, 40, 40});
  }

  // Runs the program and checks that nothing outside feeds/ and pictures/ changed (apart from
  // the first feed file and failedimages.txt) and that nothing was removed.
  ProgramRun run(const std::string& input, long long fileSizeLimit = 0) {
    // Taken anew on each call, after the test has laid out its files. Obstacles put in the
    // program's way and the output of an earlier call thus belong to the state that must survive.
    const TreeSnapshot before = snapshotTree(".");
    const ProgramRun result = runJotfeed(input, {}, fileSizeLimit);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a ProgramRun.
    EXPECT_THAT(
        treeFaults(before, snapshotTree("."), {"feeds", "pictures"}, {kFeed, "failedimages.txt"}),
        ::testing::IsEmpty());
    EXPECT_EQ(result.errors, "");
    return result;
  }

  TempDir dir;
};

// The cases share one folder, and diary.txt is overwritten before each run. Exit status 0 goes
// with a completed run, 1 with a fixed message and 2 with the trap, whose lines carry the number
// of the last entry begun.
TEST_F(HostileRun, DumpsOfEveryShapeEndInTheirMessage) {
  const std::string good = entry(1, "2008/04/25 14:05", "One") + entry(2, "2008/04/26", "Two");
  struct Case {
    std::string name, dump;
    int exitStatus;
    std::string ending;
  };
  // Entry numbers are read as floating point: 1e9 still fits 32 bits and is printed in full, while
  // 1e300 and 9e99 come out as -2147483648, the lowest 32-bit value. The 9e99 entry has no date
  // and must be refused for that, so the date is looked for before the range is judged.
  const Case cases[] = {
      {"number read as 1e9", entryHeader("  1e9") + "Date: d\r\nTitle: t\r\n\r\n" + kDumpEnd, 1,
       "Error: Diary file appears corrupt; entry number 1000000000 out of range.\r\n"},
      {"number beyond 32 bits", entryHeader("1e300") + "Date: d\r\nTitle: t\r\n\r\n" + kDumpEnd, 1,
       "Error: Diary file appears corrupt; entry number -2147483648 out of range.\r\n"},
      {"huge number without date", entryHeader("9e99 ") + "Title: t\r\n", 1,
       "Error: Diary file appears corrupt; missing 'Date' on entry -2147483648.\r\n"},
      // The end marker's CR LF makes every LF before it a line end: the entry is read whole.
      {"lines ending in LF alone", "ENTRY    1" + kDashes + "\nDate: d\nTitle: t\n\nx\n" + kDumpEnd,
       0,
       completeLines("feeds/000101010000-*.xml",
                     "Entries written: 0 of 0\r\nFeed files written: 1\r\nPictures copied: 0\r\n")},
      {"lines ending in CR alone",
       "ENTRY    1" + kDashes + "\rDate: 2008/04/25 14:05\rTitle: t\r\rx\r" + "ENDOFILE" + kDashes,
       0,
       completeLines("feeds/000101010000-*.xml",
                     "Entries written: 1 of 1\r\nFeed files written: 1\r\nPictures copied: 0\r\n")},
      {"mixed line ends", good + "a\nb\rc\r\n\r\r\n" + kDumpEnd, 0,
       completeLines("feeds/000101010000-*.xml",
                     "Entries written: 2 of 2\r\nFeed files written: 1\r\nPictures copied: 0\r\n")},
      {"data ending inside an entry", good + entry(7, "d", "t"), 2, trapLines(7)},
      {"Ctrl-Z before the end marker", good + "\x1a" + kDumpEnd, 2, trapLines(2)},
      {"nothing but bytes", everyByte(0, "\r"), 1,
       "Error: Not a diary dump: no entry found in diary.txt.\r\n"},
  };
  for (const Case& c : cases) {
    writeFile("diary.txt", c.dump);
    const ProgramRun result = run(answers());
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name << "\n" << result.output;
    EXPECT_THAT(result.output, EndsWith(c.ending)) << c.name;
  }
}

TEST_F(HostileRun, MegabyteLinesAndEveryByteValueGiveAPrintableFeed) {
  // CR would break the title line in two and byte 0x1a would end the dump before its marker, so
  // both are left out. LF stays in.
  const std::string bytes = everyByte(0, "\r\x1a");
  // The bytes ascend, so the first 40 letters and digits of the title are 0 to 9, A to Z and a to
  // d: 10 + 26 + 4. That is the picture name expected below, and it is reached only if the LF at
  // value 10 does not end the title.
  const std::string title = bytes + std::string(1 << 20, 'T') + "<b>" + bytes;
  std::string body;
  // 16 rounds of 262144 letters make a single body line of more than 4 MiB, with markup and raw
  // bytes strewn through it.
  for (int i = 0; i < 16; ++i) {
    body += bytes + std::string(1 << 18, 'x') + "**PIX** & <a href=\"x\">";
  }
  // Both entries name the same source picture, and two copies are expected: a picture is copied
  // for each entry that uses it.
  writeFile("diary.txt", entry(1, "2008/04/25 14:05", title, kPictureSite + "a.jpg", body) +
                             entry(2, "2008/04/25 14:06", bytes, kPictureSite + "a.jpg", bytes) +
                             kDumpEnd);
  const ProgramRun result = run(answers());
  // Stops the test here, since the checks below read files that a failed run need not have
  // written. Only the first 2000 characters are shown because the output holds the megabyte title.
  ASSERT_EQ(result.exitStatus, 0) << result.output.substr(0, 2000);
  EXPECT_THAT(result.output,
              EndsWith(completeLines(
                  "feeds/000101010000-*.xml",
                  "Entries written: 2 of 2\r\nFeed files written: 2\r\nPictures copied: 2\r\n")));
  EXPECT_TRUE(isFeedText(readFile(kFeed)));
  // The title's letters and digits, lower-cased and cut at 40, name the pictures.
  EXPECT_TRUE(fileExists("pictures/2008/04/0123456789abcdefghijklmnopqrstuvwxyzabcd-1.jpg"));
}

TEST_F(HostileRun, MalformedDatesGiveAWellFormedFeed) {
  // The day is good in each date and only the time is broken. The literal with \x7f is split
  // because a hex escape takes in the hex digits after it, and "\x7f5" would be one value too
  // large for a char. The last date is given its length, 16 (11 up to the space, 2 zero bytes, 3
  // for ":05"), because a byte 0 would otherwise end it.
  const std::vector<std::string> dates = {"2008/04/25 1<:0&", "2008/04/25 14:'\"",
                                          "2008/04/25 \x1b]:\x07>",
                                          "2008/04/25 \xc3\xa9:\x7f"
                                          "5",
                                          std::string("2008/04/25 \0\0:05", 16)};
  std::string dump;
  for (std::size_t i = 0; i < dates.size(); ++i) {
    dump += entry(static_cast<int>(i) + 1, dates[i], "Entry");
  }
  writeFile("diary.txt", dump + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string feed = readFile(kFeed);
  EXPECT_TRUE(isFeedText(feed)) << feed;
  // The five characters in the place of hours and minutes are passed on as they are, with only <
  // and & escaped, and ":00 EST" is added behind them. The weekday still comes from the good day.
  EXPECT_THAT(feed, HasSubstr("<pubDate>Fri, 25 Apr 2008 1&lt;:0&amp;:00 EST</pubDate>"));
  // The reader finds no time in these dates; the file itself must still read.
  const std::string problems =
      checkFeed(kFeed, std::vector<std::string>(dates.size(), "2008/04/25 00:00"));
  // `problems` may well hold complaints about the times, so it is not required to be empty; only a
  // complaint from one of the two parsers counts as a failure.
  EXPECT_THAT(problems, Not(HasSubstr("xmllint"))) << problems;
  EXPECT_THAT(problems, Not(HasSubstr("feed reader"))) << problems;
}

TEST_F(HostileRun, HundredThousandEntriesOfOneNumberMakeOneRecord) {
  std::string dump;
  for (int i = 0; i < 100000; ++i) {
    // The number is 1 throughout while the body differs, so the feed shows whether the texts were
    // joined and in which order.
    dump += entry(1, "2008/04/25 14:05", "Same", "", "line " + std::to_string(i));
  }
  writeFile("diary.txt", dump + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output.substr(0, 2000);
  // The import count is that of entries read, 100000, although they end up in a single record.
  EXPECT_THAT(result.output, HasSubstr("Imported 100000 diary entries.\r\n"
                                       "Date range: 2008/04/25 14:05 to 2008/04/25 14:05\r\n"));
  EXPECT_THAT(result.output, HasSubstr("Processing: Same [2008/04/25 14:05]\r\n\r\nComplete!"));
  // The bodies are joined with a space in the order of the dump.
  EXPECT_THAT(readFile(kFeed), HasSubstr("line 0 line 1 line 2 "));
}

TEST_F(HostileRun, AnswersEndingEarlyRunTheTrap) {
  writeFile("diary.txt", entry(3, "2008/04/25 14:05", "One", kPictureSite + "a.jpg") + kDumpEnd);
  // Cut after every question of the dialogue, the start signal included.
  for (std::size_t kept = 0; kept < 15; ++kept) {
    // 14 answers, the list of `answers` without its final empty one. With `kept` at 14 the input
    // thus stops right before the start signal, and `kept` at 0 is empty input.
    std::vector<std::string> lines = {"diary.txt", "in", "n", "feeds", "pictures", "",  "/p/",
                                      "80",        "y",  "y", "y",     "y",        "y", "n"};
    // Only ever shortens the list, as `kept` stays at or below 14; a longer value would add empty
    // answers.
    lines.resize(kept);
    const ProgramRun result = run(answerLines(lines));
    EXPECT_EQ(result.exitStatus, 2) << kept << " answers\n" << result.output;
    // Without any answer no dump has been read and the trap shows 0; from the first answer on it
    // shows entry 3, the last one read.
    EXPECT_THAT(result.output, EndsWith(trapLines(kept == 0 ? 0 : 3))) << kept << " answers";
  }
}

TEST_F(HostileRun, PathAnswersHoldingByteZeroNameNothing) {
  writeFile("diary.txt", entry(1, "2008/04/25 14:05", "One", kPictureSite + "a.jpg") + kDumpEnd);
  struct Case {
    int position;
    std::string answer, ending;
  };
  // Built by count, because a string made from the literal "\0" would be empty.
  const std::string nul(1, '\0');
  // Cut at the byte 0, four of these answers would name a file or folder that exists, and the run
  // would go on. The message expected shows that the whole answer was taken as the name.
  const Case cases[] = {
      {0, "diary.txt" + nul, "Error: File not found!\r\n"},
      {0, nul + "diary.txt", "Error: File not found!\r\n"},
      {1, "in" + nul + kSep, "Error: That directory does not seem to contain any images!\r\n"},
      {3, "feeds" + nul, "Error: Output directory does not exist\r\n"},
      {4, "pictures" + nul + "x", "Error: Output directory does not exist\r\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun result = run(answers({{c.position, c.answer}}));
    EXPECT_EQ(result.exitStatus, 1) << c.position;
    EXPECT_THAT(result.output, EndsWith(c.ending)) << c.position;
  }
}

TEST_F(HostileRun, AnswersOfEveryByteValueStillGiveAPrintableFeed) {
  writeFile("diary.txt",
            entry(1, "2008/04/25 14:05", "One", kPictureSite + "a.jpg", "**PIX1**") + kDumpEnd);
  // LF is left out because it ends an answer. The other 255 values arrive as one line.
  const std::string bytes = everyByte(0, "\n");
  // The answers that name the dump and the folders stay as they are, since the run could not get
  // to its end without them.
  const ProgramRun result = run(answers(
      {{2, bytes}, {6, bytes}, {7, bytes}, {8, bytes}, {12, bytes}, {13, bytes}, {14, bytes}}));
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  // The digits among the bytes do not make the answer a number, so the size falls back to 80.
  EXPECT_THAT(result.output, HasSubstr("Using default size of 80\r\n"));
  const std::string feed = readFile(kFeed);
  EXPECT_TRUE(isFeedText(feed));
  EXPECT_THAT(feed, HasSubstr("2008/04/t-one-1.jpg"));
}

TEST_F(HostileRun, PictureNamesThatPointElsewhereAreMissing) {
  // "a\\b.jpg" is a file of that name on POSIX, and leads into a folder on Windows.
  if (kPathSeparator == '\\') {
    makeDirs("in/a");
    writeFile("in/a/b.jpg", readFile("in/a.jpg"));
  } else {
    writeFile("in/a\\b.jpg", readFile("in/a.jpg"));
  }
  // Far beyond the 255 bytes that common file systems allow for a name. Looking it up fails with
  // an error of its own kind, which must still be reported as a missing picture.
  const std::string longName(5000, 'n');
  const std::vector<std::string> names = {"..", ".", "", "a\\b.jpg", longName + ".jpg", " a.jpg"};
  std::string list;
  for (const std::string& name : names) {
    list += kPictureSite + name + ",";
  }
  // Items 7 to 10 of the list. The name is what stands between the host and the next slash: ".."
  // for item 7 and "a.jpg" for item 8. The last two have no such part and give an empty name.
  list += "http://h/../elsewhere/keep.jpg,http://h/a.jpg/../../keep.txt,x.y,..";
  writeFile("diary.txt", entry(1, "2008/04/25 14:05", "Far", list) + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string notFound = "Error (404) on: in" + kSep;
  // Nine notices for ten items, in list order; item 8 is the one that is found. "a\\b.jpg" is
  // reported although it can be opened, since a name holding a separator of either system is
  // refused.
  EXPECT_THAT(result.output,
              HasSubstr("Processing: Far [2008/04/25 14:05]\r\n" + notFound + "..\r\n" + notFound +
                        ".\r\n" + notFound + "\r\n" + notFound + "a\\b.jpg\r\n" + notFound +
                        longName + ".jpg\r\n" + notFound + " a.jpg\r\n" + notFound + "..\r\n" +
                        notFound + "\r\n" + notFound + "\r\n" + "\r\nComplete!"));
  // The only picture copied is in/a.jpg, named by the item that runs on past it.
  EXPECT_TRUE(fileExists("pictures/2008/04/far-8.jpg"));
}

TEST_F(HostileRun, PictureListOfAMegabyteIsWalkedOnce) {
  // Each item is taken from the list once; looking every item up from the list's start
  // would take hours here.
  constexpr int kItems = 200000;
  std::string list;
  for (int i = 0; i < kItems; ++i) {
    // "x" holds no host and so no name, which is why the notice counted below ends right after the
    // folder.
    list += "x,";
  }
  writeFile("diary.txt",
            entry(1, "2008/04/25 14:05", "Many", list + kPictureSite + "a.jpg") + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output.substr(0, 2000);
  std::size_t missing = 0;
  const std::string notFound = "Error (404) on: in" + kSep + "\r\n";
  for (std::size_t at = result.output.find(notFound); at != std::string::npos;
       at = result.output.find(notFound, at + 1)) {
    ++missing;
  }
  // The braces turn the constant into the unsigned type of `missing` and would not compile if the
  // value did not fit.
  EXPECT_EQ(missing, std::size_t{kItems});
  // The number in a picture's name is its place in the list, missing items included: 200000 come
  // before this one, so it is 200001.
  EXPECT_TRUE(fileExists("pictures/2008/04/many-" + std::to_string(kItems + 1) + ".jpg"));
}

TEST_F(HostileRun, ThousandsOfEntriesOfOneTitleAndMonthEachGetTheirBase) {
  // Every entry's base is chosen with one look at the folder, however many bases are taken.
  constexpr int kEntries = 2000;
  std::string dump;
  for (int i = 1; i <= kEntries; ++i) {
    dump += entry(i, "2008/04/25 14:05", "Same", kPictureSite + "a.jpg");
  }
  writeFile("diary.txt", dump + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output.substr(0, 2000);
  // The first entry takes the plain base "same" and the later ones "same1", "same2" and so on, so
  // 2000 entries end at "same1999". A "same2000" would mean that a base was skipped. The "-1" is
  // the picture's place in its entry.
  EXPECT_TRUE(fileExists("pictures/2008/04/same-1.jpg"));
  EXPECT_TRUE(fileExists("pictures/2008/04/same" + std::to_string(kEntries - 1) + "-1.jpg"));
  EXPECT_FALSE(fileExists("pictures/2008/04/same" + std::to_string(kEntries) + "-1.jpg"));
}

// A JPEG with `bytes` of APP1 (Exif) segments right after its start marker.
void addExifBlock(const std::string& path, std::size_t bytes) {
  const std::string picture = readFile(path);
  std::string segments;
  for (std::size_t left = bytes; left > 0;) {
    // A segment's length field has 16 bits and counts its own two bytes, which leaves 65535 - 2 =
    // 65533 for the payload. 100000 bytes thus make two segments, of 65533 and 34467.
    const std::size_t payload = std::min<std::size_t>(left, 65533);
    const std::size_t length = payload + 2;
    segments += "\xff\xe1";
    // JPEG stores the length with the high byte first.
    segments += static_cast<char>(length >> 8);
    segments += static_cast<char>(length & 0xff);
    // The Exif mark takes 6 bytes (four letters and two zeros) out of the payload, so the filler
    // is 6 shorter. A last piece below 6 has no room for it, and `payload - 6` would wrap round to
    // a huge size.
    segments += payload >= 6 ? "Exif" + std::string(2, '\0') + std::string(payload - 6, 'E')
                             : std::string(payload, 'E');
    left -= payload;
  }
  // The start marker is the first two bytes, and the segments must come right behind it for the
  // file to remain a JPEG. The picture data itself is not touched.
  writeFile(path, picture.substr(0, 2) + segments + picture.substr(2));
}

TEST_F(HostileRun, HostilePicturesGiveNoticesAndTheRunGoesOn) {
  writeTestJpeg("in/cut.jpg", gradientPixels(300, 200));
  truncateFile("in/cut.jpg", readFile("in/cut.jpg").size() / 2);
  writeTestPng("in/cut.png", gradientPixels(300, 200));
  truncateFile("in/cut.png", readFile("in/cut.png").size() / 2);
  writeTestGif("in/cut.gif", 300, 200, {1, 2, 3});
  // Signature and screen description take 13 bytes of a GIF, so the file ends soon after them.
  truncateFile("in/cut.gif", 30);
  std::string corrupt = readFile("in/a.jpg");
  // Only the second half is damaged, so the headers still promise a good picture. In JPEG data
  // 0xff introduces a marker, which makes it the most disruptive value.
  for (std::size_t i = corrupt.size() / 2; i < corrupt.size(); i += 7) {
    corrupt[i] = static_cast<char>(0xff);
  }
  writeFile("in/corrupt.jpg", corrupt);
  // The four bytes after the signature are width and height, 65535 each.
  writeFile("in/corrupt.gif", "GIF89a\xff\xff\xff\xff" + std::string(100, '\xff'));
  // A tiny file that claims 2.5 billion pixels. It has to end in a notice like the others, without
  // memory being claimed for that size.
  writePngClaimingSize("in/bomb.png", 50000, 50000);
  TestGif frames{64, 48, {}, {}};
  for (int i = 0; i < 256; ++i) {
    frames.palette.push_back({static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)});
  }
  // A valid picture that is merely long: 1000 full-size frames, each in a single colour. `i % 256`
  // keeps the index within the palette of 256.
  for (int i = 0; i < 1000; ++i) {
    frames.frames.push_back({0,
                             0,
                             64,
                             48,
                             std::vector<std::uint8_t>(64 * 48, static_cast<std::uint8_t>(i % 256)),
                             -1,
                             false,
                             {}});
  }
  writeTestGif("in/frames.gif", frames);
  writeTestJpeg("in/exif.jpg", 64, 48, {1, 2, 3});
  // 10 MiB of metadata before the picture data, in 161 segments. The picture is good and must get
  // its thumbnail.
  addExifBlock("in/exif.jpg", 10 << 20);

  std::string list;
  // The order matters, as the place in this list becomes the number in "bad-N": 1 to 6 cannot be
  // read, 7 to 9 can.
  for (const char* name : {"cut.jpg", "cut.png", "cut.gif", "corrupt.jpg", "corrupt.gif",
                           "bomb.png", "frames.gif", "exif.jpg", "a.jpg"}) {
    list += (list.empty() ? "" : ",") + kPictureSite + name;
  }
  writeFile("diary.txt", entry(1, "2008/04/25 14:05", "Bad", list) + kDumpEnd);
  const ProgramRun result = run(answers());
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string notice =
      printedPaths("Error: Could not generate thumb for pictures/2008/04/bad-");
  // "Complete!" has to follow the sixth notice directly, so a notice for one of the three good
  // pictures would fail the match.
  EXPECT_THAT(result.output,
              HasSubstr("Processing: Bad [2008/04/25 14:05]\r\n" + notice + "1.jpg\r\n" + notice +
                        "2.png\r\n" + notice + "3.gif\r\n" + notice + "4.jpg\r\n" + notice +
                        "5.gif\r\n" + notice + "6.png\r\n\r\nComplete!"));
  // The thumbnail of the GIF is a JPEG as well, and 64 by 48 becomes 80 by 60.
  for (const char* thumbnail : {"t-bad-7.jpg", "t-bad-8.jpg", "t-bad-9.jpg"}) {
    EXPECT_EQ(jpegSize("pictures/2008/04/" + std::string(thumbnail)), (PictureSize{80, 60}))
        << thumbnail;
  }
  for (const char* none : {"t-bad-1.jpg", "t-bad-2.jpg", "t-bad-6.jpg"}) {
    EXPECT_FALSE(fileExists("pictures/2008/04/" + std::string(none))) << none;
  }
}

TEST_F(HostileRun, WritesThatFailEndInTheTrapAndKeepWhatWasWritten) {
  struct Case {
    std::string name;
    std::string dump;
    long long fileSizeLimit;
    std::string prepare;  // a folder made first, or a file when it ends in "="
    int exitStatus;
    std::string ending;
  };
  const std::string big(300000, 'b');
  // The trap shows the last entry read, not the one being written: in the first case the oversized
  // body belongs to entry 1, yet 2 is expected, because the dump is read to its end before writing
  // starts. A name that is taken in the picture folder is no failure, so the last two cases
  // complete.
  const Case cases[] = {
      {"feed larger than the file size limit",
       entry(1, "2008/04/25 14:05", "One", "", big) + entry(2, "2008/04/25", "Two") + kDumpEnd,
       200000, "", 2, trapLines(2)},
      {"copy larger than the file size limit",
       entry(1, "2008/04/25 14:05", "One", kPictureSite + "big.jpg") + kDumpEnd, 60000, "", 2,
       trapLines(1)},
      {"folder where the feed goes", entry(1, "2008/04/25 14:05", "One") + kDumpEnd, 0, kFeed, 2,
       trapLines(1)},
      {"file where the year folder goes",
       entry(1, "2008/04/25 14:05", "One", kPictureSite + "a.jpg") + kDumpEnd, 0,
       "pictures/2008=", 2, trapLines(1)},
      {"date leading out of the picture folder",
       entry(1, "1/../../x", "One", kPictureSite + "a.jpg") + kDumpEnd, 0, "", 2, trapLines(1)},
      {"folder where the copy goes",
       entry(1, "2008/04/25 14:05", "One", kPictureSite + "a.jpg") + kDumpEnd, 0,
       "pictures/2008/04/one-1.jpg", 0,
       completeLines("feeds/000101010000-*.xml",
                     "Entries written: 1 of 1\r\nFeed files written: 1\r\nPictures copied: 1\r\n")},
      {"folder where the thumbnail goes",
       entry(1, "2008/04/25 14:05", "One", kPictureSite + "a.jpg") + kDumpEnd, 0,
       "pictures/2008/04/t-one-1.jpg", 0,
       completeLines("feeds/000101010000-*.xml",
                     "Entries written: 1 of 1\r\nFeed files written: 1\r\nPictures copied: 1\r\n")},
  };
  for (const Case& c : cases) {
    // A folder for each case, so that obstacles and output of one do not reach the next. The files
    // of the fixture lie in the outer folder and must be laid out again here.
    TempDir inner;
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
    makeDirs("elsewhere");
    writeFile("elsewhere/keep.jpg", "not to be touched");
    writeTestJpeg("in/a.jpg", 64, 48, {200, 40, 40});
    writeTestJpeg("in/big.jpg", gradientPixels(400, 300));
    // Brings the file above the 60000 bytes allowed in the copy case, whatever the picture itself
    // takes.
    addExifBlock("in/big.jpg", 100000);
    if (c.prepare.ends_with("=")) {
      // Drops the "=" that only marks a file: "pictures/2008=" becomes the file pictures/2008,
      // where the program needs a folder.
      writeFile(c.prepare.substr(0, c.prepare.size() - 1), "a file");
    } else if (!c.prepare.empty()) {
      makeDirs(c.prepare);
    }
    writeFile("diary.txt", c.dump);
    if (c.fileSizeLimit > 0 && !canLimitFileSize()) {
      continue;  // Windows has no file size limit for a process
    }
    const ProgramRun result = run(answers(), c.fileSizeLimit);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name << "\n" << result.output;
    EXPECT_THAT(result.output, EndsWith(c.ending)) << c.name;
    if (c.exitStatus == 0) {
      // The name in the way is passed over: the copy and its thumbnail take the next one.
      EXPECT_EQ(jpegSize("pictures/2008/04/t-one-1-2.jpg"), (PictureSize{80, 60})) << c.name;
    }
  }
}

#if !defined(_WIN32)  // Windows has no file size limit for a process
TEST_F(HostileRun, ThumbnailThatCannotBeWrittenWholeLeavesNoFile) {
  // A small PNG whose thumbnail at 1000 pixels is larger than the file size limit allows.
  writeTestPng("in/plain.png", 10, 10, {90, 120, 30});
  writeFile("diary.txt",
            entry(1, "2008/04/25 14:05", "Thumb", kPictureSite + "plain.png") + kDumpEnd);
  // The limit of 4000 bytes holds for each file the program writes. The feed and the copy of the
  // small PNG stay below it, so only the thumbnail fails.
  const ProgramRun result = run(answers({{7, "1000"}}), 4000);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_THAT(result.output,
              HasSubstr(printedPaths(
                  "Error: Could not generate thumb for pictures/2008/04/thumb-1.png\r\n")));
  // The copy stays although its thumbnail failed, and the half-written thumbnail must be gone.
  EXPECT_TRUE(fileExists("pictures/2008/04/thumb-1.png"));
  EXPECT_FALSE(fileExists("pictures/2008/04/t-thumb-1.jpg"));
}
#endif

TEST_F(HostileRun, ReportThatCannotBeWrittenRunsTheTrap) {
  // A folder under the report's name makes opening the file for writing fail.
  makeDirs("failedimages.txt");
  writeFile("diary.txt", entry(1, "2008/04/25 14:05", "One", kPictureSite + "gone.jpg") + kDumpEnd);
  // Answer 2 turns the report on; with the usual "n" the folder would not be in the way.
  const ProgramRun result = run(answers({{2, "y"}}));
  EXPECT_EQ(result.exitStatus, 2) << result.output;
  // The line naming the report is printed before the failure shows, so it stands in the output
  // ahead of the trap.
  EXPECT_THAT(result.output,
              EndsWith("Missing images: 1\r\nWritten to failedimages.txt\r\n" + trapLines(1)));
}

}  // namespace
}  // namespace jotfeed
