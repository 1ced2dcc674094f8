#include "driver/settings_dialog.h"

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
    std::string answer, shown, result;
  };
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
    if (c.result.empty()) {
      EXPECT_THROW(askOutputDir(console, kPrompt), EarlyEnd) << "answer \"" << c.answer << '"';
      continue;
    }
    EXPECT_EQ(askOutputDir(console, kPrompt), c.result);
    EXPECT_EQ(console.transcript(), std::string(kPrompt) + "OK: " + c.shown + "\r\n\r\n");
  }
}

TEST(AskOutputDir, MissingFolderEndsTheRun) {
  TempDir dir;
  makeDirs("out");
  writeFile("plain", "x");
  for (const std::string& answer :
       {std::string(""), kSep, std::string("missing"), std::string("plain"), "plain" + kSep,
        std::string("out\0", 4), std::string("out\0", 4) + kSep}) {
    ScriptedConsole console({answer});
    EXPECT_THAT([&] { askOutputDir(console, kPrompt); }, ThrowsMessage<EarlyEnd>(kMissing))
        << "answer \"" << answer << '"';
    EXPECT_EQ(console.transcript(), kPrompt);
    EXPECT_FALSE(fileExists("missing"));
  }
}

TEST(AskDateRange, PrintsItsLinesAndCountsEntriesUpToTheHighestNumber) {
  EntryTable entries;
  entries.record(1).date = "2008/04/24 10:00";
  entries.record(2).date = "2008/04/25 00:00";
  entries.record(3).date = "2008/04/25 23:59";
  entries.record(5).date = "2008/04/25 12:00";  // counted, though beyond the entries counted
  entries.entryCount = 4;                       // number 4 holds no entry: empty stamp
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
  ScriptedConsole console({"feeds" + kSep, "pics", "2008/04 - 2008/05/01", " http://x.example/p/ ",
                           "120", "y", "N", "Y", "\r", "y", "N", "\r"});
  const RunSettings settings = askRunSettings(console, entries, "in/");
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
  EXPECT_THAT(console.transcript(), HasSubstr("Remote Location of images (prefix) -->OK: \r\n"));
  EXPECT_THAT(console.transcript(), HasSubstr("Entries in this date range: 0\r\n"));
  EXPECT_EQ(settings.range.start, "0001/01/01 00:00");
  EXPECT_EQ(settings.range.end, "9999/12/31 23:59");
  EXPECT_EQ(settings.imagePrefix, "");
  EXPECT_FALSE(settings.audience.includeBlist1 || settings.audience.includeBlist2 ||
               settings.audience.includeOkuOnly || settings.audience.includeAdultYouth ||
               settings.audience.includeUserDirectives);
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
    const std::string line = "Thumbnail Size (pixels/largest dimension) -->" +
                             std::string(c.announced ? "Using default size of 80\r\n" : "") +
                             "\r\nExclusions/";
    EXPECT_THAT(console.transcript(), HasSubstr(line)) << "answer \"" << c.answer << '"';
  }
}

TEST(AskRunSettings, SecondMissingFolderEndsTheRunAfterTheFirst) {
  TempDir dir;
  makeDirs("feeds");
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
  answers.pop_back();
  ScriptedConsole console(answers);
  EXPECT_THROW(askRunSettings(console, EntryTable(), "in/"), RunFailure);
  EXPECT_THAT(console.transcript(), EndsWith("\r\nReady? Press any key to start!\r\n"));
}

}  // namespace
}  // namespace jotfeed
