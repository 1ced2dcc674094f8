/*
 * Plays each question of the dialogue against a ScriptedConsole that holds the replies in advance,
 * then compares the result or the exception, and in most cases the transcript. The console acts as
 * a pipe unless typeReplies() is called, which turns a refused answer into a second asking.
 * Replies aren't echoed in the transcript, so a prompt is followed directly by the next output. A
 * TempDir must exist before files are made, because the relative names used in the tests resolve
 * inside it.
 */
#include "driver/settings_dialog.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {

// Lets googletest show a RunSettings in a failure message. It is found by argument-dependent
// lookup, so it has to stand in the namespace of RunSettings and not in the unnamed one below. The
// five include switches print as digits without gaps, such as 10101.
std::ostream& operator<<(std::ostream& out, const RunSettings& s) {
  return out << "{feedDir \"" << s.feedDir << "\", incomingImageDir \""
             << s.pictures.incomingImageDir << "\", imageDir \"" << s.pictures.imageDir
             << "\", range \"" << s.range.start << "\" to \"" << s.range.end << "\", prefix \""
             << s.imagePrefix << "\", thumb " << s.pictures.thumbSize << ", include "
             << s.audience.includeBlist1 << s.audience.includeBlist2 << s.audience.includeOkuOnly
             << s.audience.includeAdultYouth << s.audience.includeUserDirectives << ", strip "
             << s.stripLinks << "}";
}

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

constexpr std::string_view kPrompt = "Output directory for RSS files -->";
constexpr std::string_view kMissing = "Error: Output directory does not exist";

TEST(AskOutputDir, DropsOneTrailingSeparatorBeforeTheTest) {
  TempDir dir;
  makeDirs("out");
  struct Case {
    // `shown` is the text expected after "OK: " and `result` the returned path; an empty `result`
    // means that the answer must be refused.
    std::string answer, shown, result;
  };
  // With two separators, one is dropped for the test and the display, leaving "out" with one. The
  // returned path gets one back, so it ends in two again.
  const Case cases[] = {
      {"out", "out", "out" + kSep},
      {"out" + kSep, "out", "out" + kSep},
      {"out" + kSep + kSep, "out" + kSep, "out" + kSep + kSep},
      {" out", "", ""},  // blanks are part of the name
      {dir.path() + kSep + "out" + kSep, dir.path() + kSep + "out",
       dir.path() + kSep + "out" + kSep},
  };
  for (const Case& c : cases) {
    ScriptedConsole console({c.answer});
    // Just the exception is checked for a refused answer; the next test looks at its message and
    // output.
    if (c.result.empty()) {
      EXPECT_THROW(askOutputDir(console, kPrompt), EarlyEnd) << "answer \"" << c.answer << '"';
      continue;
    }
    EXPECT_EQ(askOutputDir(console, kPrompt), c.result);
    // The first line end closes the "OK: " line and the second is the empty line after it.
    EXPECT_EQ(console.transcript(), std::string(kPrompt) + "OK: " + c.shown + "\r\n\r\n");
  }
}

TEST(AskOutputDir, MissingFolderEndsTheRun) {
  TempDir dir;
  makeDirs("out");
  writeFile("plain", "x");
  // The length argument keeps the NUL in the string. Without it the text would end at "out", which
  // exists and would pass. "plain" exists too, but as a file, and a separator behind it doesn't
  // make it a folder.
  for (const std::string& answer :
       {std::string(""), kSep, std::string("missing"), std::string("plain"), "plain" + kSep,
        std::string("out\0", 4), std::string("out\0", 4) + kSep}) {
    ScriptedConsole console({answer});
    EXPECT_THAT([&] { askOutputDir(console, kPrompt); }, ThrowsMessage<EarlyEnd>(kMissing))
        << "answer \"" << answer << '"';
    // In a pipe the error line is carried by the exception alone, so the prompt is all that was
    // printed.
    EXPECT_EQ(console.transcript(), kPrompt);
    // The question tests for a folder and must not create one.
    EXPECT_FALSE(fileExists("missing"));
  }
}

const std::string kDumpPrompt = "Location of OKU diary dump --> ";
const std::string kImagesPrompt = "Location of incoming image directory --> ";
constexpr std::string_view kNoImages = "Error: That directory does not seem to contain any images!";

// Entry 2 has the later date, so the summary shows its date first.
std::string twoEntryDump() {
  return entryHeader("1") + "Date: 2003/01/01 10:00\r\nTitle: a\r\n\r\n" + entryHeader("2") +
         "Date: 2003/02/02 11:00\r\nTitle: b\r\n\r\n" + kDumpEnd;
}

// What askDiaryDump prints after the "OK: " line for twoEntryDump(), with the empty lines before
// and after the summary.
const std::string kTwoEntrySummary =
    "\r\n"
    "Imported 2 diary entries.\r\n"
    "Date range: 2003/02/02 11:00 to 2003/01/01 10:00\r\n"
    "\r\n";

TEST(AskDiaryDump, AsksForTheDumpAndSummarisesIt) {
  TempDir dir;
  // The blank in the name checks that the answer is taken as one path and not split.
  writeFile("my dump.txt", twoEntryDump());
  ScriptedConsole console({"my dump.txt"});
  int lastEntryNumber = 0;
  const EntryTable table = askDiaryDump(console, std::nullopt, lastEntryNumber);
  EXPECT_EQ(table.entryCount, 2);
  EXPECT_EQ(lastEntryNumber, 2);
  EXPECT_EQ(console.transcript(), kDumpPrompt + "OK: my dump.txt\r\n" + kTwoEntrySummary);
}

TEST(AskDiaryDump, SummaryShowsTheDatesOfTheHighestAndTheLowestNumberRead) {
  TempDir dir;
  // An entry numbered `number` and dated by it.
  const auto entry = [](int number) {
    // The minute is the number modulo 60 plus 10, which is two digits for each number: 101 gives
    // 41 + 10 = 51 and 150 gives 30 + 10 = 40. Here the higher number has the earlier date, so a
    // summary that sorted by date would fail.
    return entryHeader(std::to_string(number)) +
           "Date: 2003/01/01 10:" + std::to_string(number % 60 + 10) + "\r\nTitle: a\r\n\r\n";
  };
  // A table that starts at 101 shows that the lowest number is looked up and not assumed to be 1.
  std::string fromAbove100;
  for (int number = 101; number <= 150; ++number) {
    fromAbove100 += entry(number);
  }
  struct Case {
    std::string name, dump, summary;
  };
  // In the second case 7 and 1 are the ends, giving minutes 17 and 11, although 3 is read first
  // and 5 last. In the third, both entries numbered 9 count towards the 3 imported, while the
  // range uses 9 and 2. A single entry is both ends: 42 + 10 = 52.
  const Case cases[] = {
      {"numbered 101 to 150", fromAbove100,
       "Imported 50 diary entries.\r\nDate range: 2003/01/01 10:40 to 2003/01/01 10:51"},
      {"out of order with a gap", entry(3) + entry(1) + entry(7) + entry(5),
       "Imported 4 diary entries.\r\nDate range: 2003/01/01 10:17 to 2003/01/01 10:11"},
      {"a duplicate highest", entry(2) + entry(9) + entry(9),
       "Imported 3 diary entries.\r\nDate range: 2003/01/01 10:19 to 2003/01/01 10:12"},
      {"one entry", entry(42),
       "Imported 1 diary entries.\r\nDate range: 2003/01/01 10:52 to "
       "2003/01/01 10:52"},
  };
  for (const Case& c : cases) {
    writeFile("dump.txt", c.dump + kDumpEnd);
    ScriptedConsole console({"dump.txt"});
    int lastEntryNumber = 0;
    askDiaryDump(console, std::nullopt, lastEntryNumber);
    // The leading line ends close the "OK: " line and add the empty line, so the summary must
    // follow directly and nothing may come after it.
    EXPECT_THAT(console.transcript(), EndsWith("\r\n\r\n" + c.summary + "\r\n\r\n")) << c.name;
  }
}

TEST(AskDiaryDump, AnswerNamingNoPlainFileIsNotFound) {
  TempDir dir;
  makeDirs("folder");
  // The content is a complete dump, so being hidden is what makes this answer fail.
  writeHiddenFile(".hidden", entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n" + kDumpEnd);
  // This file would pass under its own name. A leading blank or an embedded NUL in the answer must
  // therefore not be cut away to reach it.
  writeFile("dump.txt", entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n" + kDumpEnd);
  // "dump.txt " is taken for the dump.txt a file manager dropped.
  const std::vector<std::string> answers = {
      "", "missing.txt", "folder", ".hidden", " dump.txt", std::string("dump.txt\0x", 10)};
  for (const std::string& answer : answers) {
    ScriptedConsole console({answer});
    int lastEntryNumber = 0;
    EXPECT_THAT([&] { askDiaryDump(console, std::nullopt, lastEntryNumber); },
                ThrowsMessage<EarlyEnd>("Error: File not found!"))
        << "answer \"" << answer << '"';
    // No "OK: " line may appear, since the path is refused before the file is read.
    EXPECT_EQ(console.transcript(), kDumpPrompt) << answer;
  }
}

// The dump named on the command line answers the first asking as a piped answer would, quotes
// of a drop included; a name that fails ends the run, or where answers are typed is followed by
// the question itself.
TEST(AskDiaryDump, AGivenDumpAnswersTheFirstAsking) {
  TempDir dir;
  writeFile("dump.txt", twoEntryDump());
  int lastEntryNumber = 0;
  // This console has no replies, so the call can succeed only by using the given text.
  ScriptedConsole console;
  // The quotes and the blank behind them are removed, as the "OK: " line below shows.
  EXPECT_EQ(askDiaryDump(console, "\"dump.txt\" ", lastEntryNumber).entryCount, 2);
  EXPECT_EQ(console.transcript(), kDumpPrompt + "OK: dump.txt\r\n" + kTwoEntrySummary);

  // A usable reply is waiting, yet in a pipe the failed name must end the run without a second
  // asking.
  ScriptedConsole piped({"dump.txt"});
  EXPECT_THAT([&] { askDiaryDump(piped, "missing.txt", lastEntryNumber); },
              ThrowsMessage<EarlyEnd>("Error: File not found!"));
  EXPECT_EQ(piped.transcript(), kDumpPrompt);

  ScriptedConsole typed({"dump.txt"});
  // With typed answers the failed name counts as the first asking, and the waiting reply answers
  // the second.
  typed.typeReplies();
  EXPECT_EQ(askDiaryDump(typed, "missing.txt", lastEntryNumber).entryCount, 2);
  EXPECT_EQ(typed.transcript(), kDumpPrompt + "Error: File not found!\r\n" + kDumpPrompt +
                                    "OK: dump.txt\r\n" + kTwoEntrySummary);
}

TEST(AskIncomingDir, EndsTheRunWithoutPicturesDirectlyInTheFolder) {
  TempDir dir;
  makeDirs("pics/sub");
  // The picture lies one level too deep for "pics", so the search must not go into subfolders.
  writeFile("pics/sub/a.jpg", "x");
  const EntryTable entries;
  // "pics/sub" would pass by itself. The length of 10 keeps the NUL and the slash behind it, and
  // that NUL must make the answer fail.
  for (const std::string& answer : {std::string("pics"), std::string("pics/"),
                                    std::string("missing"), std::string("pics/sub\0/", 10)}) {
    ScriptedConsole console({answer});
    EXPECT_THAT([&] { askIncomingDir(console, entries); }, ThrowsMessage<EarlyEnd>(kNoImages))
        << "answer \"" << answer << '"';
    EXPECT_EQ(console.transcript(), kImagesPrompt);
  }
}

TEST(AskIncomingDir, SkipsTheCheckUnlessYes) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  const EntryTable entries;
  // A key reply has to equal "y" as a whole: "yes" starts with it and still skips the check, as do
  // Enter and an arrow key's sequence.
  for (const char* key : {"n", "\r", "\x1b[A", "yes"}) {
    ScriptedConsole console({"pics", key});
    EXPECT_EQ(askIncomingDir(console, entries), "pics" + kSep);
    // Unlike the output folder question, this one shows the path with its separator.
    EXPECT_EQ(console.transcript(),
              kImagesPrompt + "OK: pics" + kSep + "\r\nConfirm images? (y/n)\r\n\r\n")
        << "key \"" << key << '"';
  }
  // Skipping the check must leave no report behind.
  EXPECT_FALSE(fileExists("failedimages.txt"));
}

TEST(AskIncomingDir, ConfirmedCheckCountsAndReportsTheMissingPictures) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  EntryTable entries;
  entries.record(1).title = "First";
  entries.record(1).date = "2008/04/25 14:05";
  // Pictures are looked for in the folder by the last part of their address: a.jpg is there and
  // gone.jpg isn't, which gives one found and one missing.
  entries.record(1).imageList = "http://p.example/a.jpg, http://p.example/gone.jpg";
  entries.entryCount = 1;
  // A capital "Y" confirms as well, because the key is lowered before it is compared.
  ScriptedConsole console({"pics", "Y"});
  askIncomingDir(console, entries);
  EXPECT_EQ(console.transcript(), kImagesPrompt + "OK: pics" + kSep +
                                      "\r\n"
                                      "Confirm images? (y/n)\r\n"
                                      "Images found: 1\r\n"
                                      "Missing images: 1\r\n"
                                      "Written to failedimages.txt\r\n"
                                      "\r\n");
  // The report names the entry by title, date and number, then the path at which the picture was
  // expected.
  EXPECT_EQ(readFile("failedimages.txt"),
            "First 2008/04/25 14:05 [1]\r\npics" + kSep + "gone.jpg\r\n\r\n\r\n");

  // The old text serves as a marker: with nothing missing, the second check must neither rewrite
  // nor empty the file.
  writeFile("failedimages.txt", "old");
  entries.record(1).imageList = "http://p.example/a.jpg";
  ScriptedConsole found({"pics", "y"});
  askIncomingDir(found, entries);
  EXPECT_EQ(found.transcript(), kImagesPrompt + "OK: pics" + kSep +
                                    "\r\n"
                                    "Confirm images? (y/n)\r\n"
                                    "Images found: 1\r\n"
                                    "\r\n");
  EXPECT_EQ(readFile("failedimages.txt"), "old");
}

// Where answers are typed, each answer that fails its question's test is followed by the same
// "Error: " line as in a pipe and then by the question again, until one passes.
TEST(Dialogue, WhereAnswersAreTypedAFailedAnswerIsAskedAgain) {
  TempDir dir;
  writeFile("dump.txt", twoEntryDump());
  makeDirs("folder");
  makeDirs("pics");
  writeFile("pics/a.jpg", "x");
  makeDirs("feeds");
  int lastEntryNumber = 0;

  writeFile("notes.txt", "Shopping list\r\nmilk\r\n");
  // The first two replies fail the path test. "notes.txt" passes it and fails in the reader, so
  // its "OK: " line comes before its error line. The fourth is accepted.
  ScriptedConsole dump({"missing.txt", "folder", "notes.txt", "dump.txt"});
  dump.typeReplies();
  EXPECT_EQ(askDiaryDump(dump, std::nullopt, lastEntryNumber).entryCount, 2);
  EXPECT_EQ(dump.transcript(), kDumpPrompt + "Error: File not found!\r\n" + kDumpPrompt +
                                   "Error: File not found!\r\n" + kDumpPrompt +
                                   "OK: notes.txt\r\n" +
                                   "Error: Not a diary dump: no entry found in notes.txt.\r\n" +
                                   kDumpPrompt + "OK: dump.txt\r\n" + kTwoEntrySummary);

  // Piped, the same file ends the run with that line.
  ScriptedConsole piped({"notes.txt"});
  EXPECT_THAT(
      [&] { askDiaryDump(piped, std::nullopt, lastEntryNumber); },
      ::testing::ThrowsMessage<EarlyEnd>("Error: Not a diary dump: no entry found in notes.txt."));

  // "folder" exists but is empty, so it is refused for its content. The "n" is left for the
  // confirm question, which is reached once.
  ScriptedConsole images({"folder", "pics", "n"});
  images.typeReplies();
  EXPECT_EQ(askIncomingDir(images, EntryTable()), "pics" + kSep);
  EXPECT_EQ(images.transcript(), kImagesPrompt + std::string(kNoImages) + "\r\n" + kImagesPrompt +
                                     "OK: pics" + kSep + "\r\nConfirm images? (y/n)\r\n\r\n");

  ScriptedConsole output({"missing", "feeds"});
  output.typeReplies();
  EXPECT_EQ(askOutputDir(output, kPrompt), "feeds" + kSep);
  EXPECT_EQ(output.transcript(), std::string(kPrompt) + std::string(kMissing) + "\r\n" +
                                     std::string(kPrompt) + "OK: feeds\r\n\r\n");

  // Input that ends meanwhile is the console's failure, as anywhere.
  ScriptedConsole ended({"missing"});
  ended.typeReplies();
  // The refused reply leads to a second asking that finds no input, so the failure comes from
  // reading and not from refuse.
  EXPECT_THROW(askOutputDir(ended, kPrompt), RunFailure);
}

TEST(AskDateRange, WhereAnswersAreTypedARangeWithoutEntriesIsAskedAgain) {
  EntryTable entries;
  entries.record(1).date = "2008/04/25 14:05";
  entries.entryCount = 1;
  const std::string question =
      "Enter date range to include (blank for all)\r\n"
      "Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"\r\n"
      "-->";
  // "2009" stands for that whole year and misses the entry from 2008, so the question returns;
  // "2008" then finds it.
  ScriptedConsole typed({"2009", "2008"});
  typed.typeReplies();
  EXPECT_EQ(askDateRange(typed, entries).start, "2008/01/01 00:00");
  EXPECT_EQ(typed.transcript(), question +
                                    "Processing entries between 2009/01/01 00:00 and "
                                    "2009/12/31 23:59\r\n"
                                    "Entries in this date range: 0\r\n\r\n" +
                                    question +
                                    "Processing entries between 2008/01/01 00:00 and "
                                    "2008/12/31 23:59\r\n"
                                    "Entries in this date range: 1\r\n\r\n");

  // A blank answer means every entry and passes even when there is none; a pipe takes any.
  ScriptedConsole blank({""});
  blank.typeReplies();
  EXPECT_EQ(askDateRange(blank, EntryTable()).start, "0001/01/01 00:00");
  ScriptedConsole piped({"2009"});
  // The range holds no entry here either, but in a pipe it is returned at once.
  EXPECT_EQ(askDateRange(piped, entries).start, "2009/01/01 00:00");
}

TEST(AskDateRange, PrintsItsLinesAndCountsEntriesUpToTheHighestNumber) {
  EntryTable entries;
  // The range is 2008/04/25 from 00:00 to 23:59. Entry 1 lies a day before it, entries 2 and 3 sit
  // exactly on its two ends, which belong to it, and entry 5 lies inside. That makes 3.
  entries.record(1).date = "2008/04/24 10:00";
  entries.record(2).date = "2008/04/25 00:00";
  entries.record(3).date = "2008/04/25 23:59";
  entries.record(5).date = "2008/04/25 12:00";  // counted, though beyond the entries counted
  entries.entryCount = 4;                       // number 4 holds no entry: empty stamp
  // A day without times is widened to its first and last minute.
  ScriptedConsole console({"2008/04/25"});
  const DateRange range = askDateRange(console, entries);
  EXPECT_EQ(range.start, "2008/04/25 00:00");
  EXPECT_EQ(range.end, "2008/04/25 23:59");
  EXPECT_EQ(console.transcript(),
            "Enter date range to include (blank for all)\r\n"
            "Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"\r\n"
            "-->"
            "Processing entries between 2008/04/25 00:00 and 2008/04/25 23:59\r\n"
            "Entries in this date range: 3\r\n"
            "\r\n");
}

TEST(AskSwitch, OnlyTheDecidingKeyInEitherCaseGivesItsValue) {
  struct Case {
    std::string_view decidingKey;
    bool value;
    std::string key;
    bool result;
  };
  // The first six cases use the settings of the include questions and the last six those of the
  // link question. A key that isn't the deciding one gives the opposite value, so Enter means no
  // in the first group and yes in the second. An empty key counts as another key too.
  const Case cases[] = {
      {"y", true, "y", true},   {"y", true, "Y", true},       {"y", true, "\r", false},
      {"y", true, "n", false},  {"y", true, "\x1b[A", false}, {"y", true, "\xD9", false},
      {"n", false, "n", false}, {"n", false, "N", false},     {"n", false, "\r", true},
      {"n", false, "y", true},  {"n", false, "\x1b[B", true}, {"n", false, "", true},
  };
  for (const Case& c : cases) {
    ScriptedConsole console({c.key});
    EXPECT_EQ(askSwitch(console, "  Include **BLIST1**? ", c.decidingKey, c.value), c.result)
        << "key \"" << c.key << "\" deciding \"" << c.decidingKey << '"';
    EXPECT_EQ(console.transcript(),
              std::string("  Include **BLIST1**? ") + (c.result ? "Yes" : "No") + "\r\n");
  }
}

std::vector<std::string> answersWithThumbSize(const std::string& thumbAnswer) {
  // In the order of the questions: feed folder, picture folder, blank date range, blank prefix,
  // the size under test, five include keys, the link key and the start key. A new question in
  // askRunSettings needs its reply at the matching place here.
  return {"feeds", "pics/", "", "", thumbAnswer, "n", "n", "n", "n", "n", "y", "go"};
}

TEST(AskRunSettings, WholeDialogueInOrder) {
  TempDir dir;
  makeDirs("feeds");
  makeDirs("pics");
  EntryTable entries;
  entries.record(1).date = "2008/04/25 14:05";
  entries.record(2).date = "2008/05/02 08:00";
  entries.entryCount = 2;
  // The range runs from the first minute of April to the last of May 1, so the entry of May 2
  // falls outside and the count is 1. The blanks around the prefix are part of the answer and must
  // survive. Enter at the fourth include question means no.
  ScriptedConsole console({"feeds" + kSep, "pics", "2008/04 - 2008/05/01", " http://x.example/p/ ",
                           "120", "y", "N", "Y", "\r", "y", "N", "\r"});
  const RunSettings settings = askRunSettings(console, entries, "in/");
  // Together with the transcript this shows that each question took its own reply and that none
  // was skipped.
  EXPECT_TRUE(console.allRepliesUsed());
  EXPECT_EQ(console.transcript(),
            "Output directory for RSS files -->OK: feeds\r\n"
            "\r\n"
            "Output directory for image files -->OK: pics\r\n"
            "\r\n"
            "Enter date range to include (blank for all)\r\n"
            "Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"\r\n"
            "-->Processing entries between 2008/04/01 00:00 and 2008/05/01 23:59\r\n"
            "Entries in this date range: 1\r\n"
            "\r\n"
            "Remote Location of images (prefix) -->OK:  http://x.example/p/ \r\n"
            "\r\n"
            "Thumbnail Size (pixels/largest dimension) -->\r\n"
            "Exclusions/Inclusions\r\n"
            "  Include **BLIST1**? Yes\r\n"
            "  Include **BLIST2**? No\r\n"
            "  Include **OKUONLY**? Yes\r\n"
            "  Include **ADULT/YOUTH**? No\r\n"
            "  Include other **USER** Directives? Yes\r\n"
            "\r\n"
            "  Strip all internal (OKU) links? No\r\n"
            "\r\n"
            "Ready? Press any key to start!\r\n");
  EXPECT_EQ(settings.feedDir, "feeds" + kSep);
  // No such folder was made: the value is passed through without being tested again.
  EXPECT_EQ(settings.pictures.incomingImageDir, "in/");
  EXPECT_EQ(settings.pictures.imageDir, "pics" + kSep);
  EXPECT_EQ(settings.range.start, "2008/04/01 00:00");
  EXPECT_EQ(settings.range.end, "2008/05/01 23:59");
  EXPECT_EQ(settings.imagePrefix, " http://x.example/p/ ");
  EXPECT_EQ(settings.pictures.thumbSize, 120);
  EXPECT_TRUE(settings.audience.includeBlist1);
  EXPECT_FALSE(settings.audience.includeBlist2);
  EXPECT_TRUE(settings.audience.includeOkuOnly);
  EXPECT_FALSE(settings.audience.includeAdultYouth);
  EXPECT_TRUE(settings.audience.includeUserDirectives);
  EXPECT_FALSE(settings.stripLinks);
}

TEST(AskRunSettings, DefaultsForBlankAnswersAndOtherKeys) {
  TempDir dir;
  makeDirs("feeds");
  makeDirs("pics");
  ScriptedConsole console(answersWithThumbSize("80"));
  const RunSettings settings = askRunSettings(console, EntryTable(), "in/");
  // A blank prefix stays empty and gets no slash, which would otherwise turn it into a path from
  // the root.
  EXPECT_THAT(console.transcript(), HasSubstr("Remote Location of images (prefix) -->OK: \r\n"));
  // The table is empty, and the blank range is still accepted.
  EXPECT_THAT(console.transcript(), HasSubstr("Entries in this date range: 0\r\n"));
  EXPECT_EQ(settings.range.start, "0001/01/01 00:00");
  EXPECT_EQ(settings.range.end, "9999/12/31 23:59");
  EXPECT_EQ(settings.imagePrefix, "");
  EXPECT_FALSE(settings.audience.includeBlist1 || settings.audience.includeBlist2 ||
               settings.audience.includeOkuOnly || settings.audience.includeAdultYouth ||
               settings.audience.includeUserDirectives);
  // The "y" given here is simply a key other than "n", which is enough to turn stripping on.
  EXPECT_TRUE(settings.stripLinks);
}

TEST(AskRunSettings, ThumbnailSizeFromOneToAThousandElseEighty) {
  TempDir dir;
  makeDirs("feeds");
  makeDirs("pics");
  struct Case {
    std::string answer;
    std::int32_t size;
    bool announced;
  };
  // Halves go to the even neighbour: 80.5 gives 80, 99.5 gives 100, and 1000.5 gives 1000, which
  // is still in range. A number is read from the start of the text, so "120px" gives 120. "&H3E8"
  // is hexadecimal: 3 * 256 + 14 * 16 + 8 = 1000.
  const Case cases[] = {
      {"", 80, true},        {"0", 80, true},        {"-5", 80, true},
      {"1001", 80, true},    {"abc", 80, true},      {"99999999999", 80, true},
      {"0.4", 80, true},     {"1000", 1000, false},  {"1", 1, false},
      {"120px", 120, false}, {"80.5", 80, false},    {"99.5", 100, false},
      {" 1e2", 100, false},  {"&H3E8", 1000, false}, {"1000.5", 1000, false},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(answersWithThumbSize(c.answer));
    const RunSettings settings = askRunSettings(console, EntryTable(), "in/");
    EXPECT_EQ(settings.pictures.thumbSize, c.size) << "answer \"" << c.answer << '"';
    // The announcement tells a default of 80 from an entered one: "80.5" also ends at 80 but must
    // print no default line.
    const std::string line = "Thumbnail Size (pixels/largest dimension) -->" +
                             std::string(c.announced ? "Using default size of 80\r\n" : "") +
                             "\r\nExclusions/";
    EXPECT_THAT(console.transcript(), HasSubstr(line)) << "answer \"" << c.answer << '"';
  }
}

TEST(AskRunSettings, SecondMissingFolderEndsTheRunAfterTheFirst) {
  TempDir dir;
  makeDirs("feeds");
  // "pics" was not created, so the second folder question fails after the first has printed its
  // "OK: " line, and the date range isn't asked.
  ScriptedConsole console({"feeds", "pics"});
  EXPECT_THAT([&] { askRunSettings(console, EntryTable(), "in/"); },
              ThrowsMessage<EarlyEnd>(kMissing));
  EXPECT_EQ(console.transcript(),
            "Output directory for RSS files -->OK: feeds\r\n"
            "\r\n"
            "Output directory for image files -->");
}

TEST(AskRunSettings, EndOfInputAtTheStartKeyIsAFailure) {
  TempDir dir;
  makeDirs("feeds");
  makeDirs("pics");
  std::vector<std::string> answers = answersWithThumbSize("");
  // Removes the start key, so that the input ends at the last wait.
  answers.pop_back();
  ScriptedConsole console(answers);
  EXPECT_THROW(askRunSettings(console, EntryTable(), "in/"), RunFailure);
  // The start line is printed before the wait, so it is there even though the key never comes.
  EXPECT_THAT(console.transcript(), EndsWith("\r\nReady? Press any key to start!\r\n"));
}

}  // namespace
}  // namespace jotfeed
