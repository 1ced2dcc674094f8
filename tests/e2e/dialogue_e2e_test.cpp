// The dialogue between the dump intake and the start signal, run through the built program with
// piped answers. Every run here ends before the feeds are written: at an "Error: " line, or at
// the end of the answers, which is a console failure that ends the run in the error trap.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// Pipes scripted answers into the built program and compares its console bytes, its exit status
// and, where pictures are checked, the report file with what is expected. The expected text is
// joined in the order of the questions: banner, intake, picture folder, output folders, settings.
// The fixture lays down a two-entry dump and three empty folders, and run() puts the dump's name
// before the answers, so its tests list replies from the picture folder on. Where a list stops
// decides which prompt is printed last before the trap's text and status 2; a refused answer gives
// status 1 instead.
const std::string kIntake =
    "Location of OKU diary dump --> OK: diary.txt\r\n"
    "\r\n"
    "Imported 2 diary entries.\r\n"
    "Date range: 2008/04/26 09:00 to 2008/04/25 14:05\r\n"
    "\r\n";

// Kept apart from the "OK: " that follows an accepted folder, because a refused folder prints
// "Error: " straight after this same prompt.
const std::string kImagesPrompt = "Location of incoming image directory --> ";

// The 2 is the number of the last entry header in the fixture's dump, which the trap names. Adding
// an entry to that dump means changing this number as well as the counts and dates in kIntake.
const std::string kTrap = trapLines(2);

// The incoming folder accepted, shown with the separator added, and its check skipped.
std::string skippedCheck(const std::string& dir) {
  // `dir` must come without its separator, since one is added here: "pics" gives "OK: pics" plus
  // the separator. A skipped check leaves just the blank line after the question, with no counts.
  return kImagesPrompt + "OK: " + dir + kSep + "\r\nConfirm images? (y/n)\r\n\r\n";
}

// From the date range question to the start signal, for a blank range and an empty prefix.
std::string settingsAfterFolders(const std::string& thumbLines, const std::string& switchLines) {
  // A blank range shows as the widest one, 0001/01/01 00:00 to 9999/12/31 23:59, so both entries
  // count. `thumbLines` sits right behind the size prompt and must bring its own line end; empty
  // means the size was taken without a message. `switchLines` likewise ends its own last line.
  return "Enter date range to include (blank for all)\r\n"
         "Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"\r\n"
         "-->Processing entries between 0001/01/01 00:00 and 9999/12/31 23:59\r\n"
         "Entries in this date range: 2\r\n"
         "\r\n"
         "Remote Location of images (prefix) -->OK: \r\n"
         "\r\n"
         "Thumbnail Size (pixels/largest dimension) -->" +
         thumbLines + "\r\nExclusions/Inclusions\r\n" + switchLines +
         "\r\nReady? Press any key to start!\r\n";
}

// What blank answers to the six questions give. The defaults differ: the five includes fall to No,
// while stripping internal links falls to Yes.
const std::string kAllNo =
    "  Include **BLIST1**? No\r\n"
    "  Include **BLIST2**? No\r\n"
    "  Include **OKUONLY**? No\r\n"
    "  Include **ADULT/YOUTH**? No\r\n"
    "  Include other **USER** Directives? No\r\n"
    "\r\n"
    "  Strip all internal (OKU) links? Yes\r\n";

// GoogleTest builds a new fixture for each test, so files written by one test are not there for
// the next. Runs inside one test do share the folder.
class DialogueRun : public ::testing::Test {
 protected:
  DialogueRun() {
    // The two entries name four pictures but three different files, as a.jpg stands in both.
    // Counts in the tests are per mention, so a.jpg alone accounts for two. The second list has
    // quotes and no space after its comma, so both ways of writing a list are read.
    writeFile("diary.txt",
              dumpEntry(1, "2008/04/25 14:05", "First",
                        "http://p.example/a.jpg, http://p.example/b.jpg", "one\r\n") +
                  dumpEntry(2, "2008/04/26 09:00", "Second",
                            "\"http://p.example/c.jpg\",http://p.example/a.jpg", "two\r\n") +
                  kDumpEnd);
    makeDirs("pics");
    makeDirs("feeds");
    makeDirs("out");
  }

  // Runs the program on the dump and `answers`, expecting `status`; gives its console bytes.
  static std::string run(std::vector<std::string> answers, int status) {
    // `answers` is taken by value, so this insertion leaves the caller's list as it was.
    answers.insert(answers.begin(), "diary.txt");
    const ProgramRun program = runJotfeed(answerLines(answers));
    // EXPECT is needed here because ASSERT returns without a value, which a function giving back a
    // string cannot do. After a wrong status the caller still compares the output.
    EXPECT_EQ(program.exitStatus, status);
    EXPECT_EQ(program.errors, "");
    return program.output;
  }

  // Constructed before the constructor's body runs, so the temporary folder exists by the time the
  // relative paths there are written.
  TempDir dir_;
};

TEST_F(DialogueRun, FolderWithoutPicturesDirectlyInItEndsTheRun) {
  // Three near misses that must not count as pictures: one in a subfolder, a hidden one, and a
  // file of another type.
  makeDirs("pics/sub");
  writeFile("pics/sub/a.jpg", "x");
  writeHiddenFile("pics/.hidden.png", "x");
  writeFile("pics/notes.txt", "x");
  // An empty-handed folder with and without its separator, a name that does not exist and a plain
  // file all get the same message.
  for (const std::string& answer :
       std::vector<std::string>{"pics", "pics" + kSep, "nowhere", "diary.txt"}) {
    EXPECT_EQ(run({answer}, 1),
              kBanner + kIntake + kImagesPrompt +
                  "Error: That directory does not seem to contain any images!\r\n")
        << "answer \"" << answer << '"';
  }
}

TEST_F(DialogueRun, FolderOfCapitalPngFilesPasses) {
  // With capital extensions alone in the folder, passing shows that the extension is matched in
  // either case.
  writeFile("pics/A.PNG", "x");
  writeFile("pics/B.PNG", "x");
  EXPECT_EQ(run({"pics", "n"}, 2), kBanner + kIntake + skippedCheck("pics") +
                                       "Output directory for RSS files -->" + kTrap);
}

TEST_F(DialogueRun, ConfirmedCheckReportsMissingPicturesInTheWorkingFolder) {
  writeFile("pics/a.jpg", "x");
  // POSIX looks the name c.jpg up byte for byte and misses it; Windows finds it in any case.
  writeFile("pics/C.jpg", "x");
  writeFile("failedimages.txt", "an older report, longer than the new one will be");
  const std::string pics = "pics" + kSep;
  // Of the four mentions, a.jpg is found twice and b.jpg is missing. c.jpg decides the rest: with
  // exact names the counts are 2 found and 2 missing, otherwise 3 and 1, and this block drops out
  // of the report.
  const std::string missingC =
      kNamesAreExact ? "Second 2008/04/26 09:00 [2]\r\n" + pics + "c.jpg\r\n\r\n" : "";
  // The folder is typed with its separator here and shown with just one, so none is added to a
  // name that has it already.
  EXPECT_EQ(run({pics, "Y"}, 2), kBanner + kIntake + kImagesPrompt + "OK: " + pics + "\r\n" +
                                     "Confirm images? (y/n)\r\n" +
                                     (kNamesAreExact ? "Images found: 2\r\n"
                                                       "Missing images: 2\r\n"
                                                     : "Images found: 3\r\n"
                                                       "Missing images: 1\r\n") +
                                     "Written to failedimages.txt\r\n"
                                     "\r\n"
                                     "Output directory for RSS files -->" +
                                     kTrap);
  // The whole file is compared, so old text left before or after the new report would fail. The
  // number in brackets is the entry's number in the dump, and one more blank line closes the
  // report.
  EXPECT_EQ(readFile("failedimages.txt"),
            "First 2008/04/25 14:05 [1]\r\n" + pics + "b.jpg\r\n\r\n" + missingC + "\r\n");
}

TEST_F(DialogueRun, ConfirmedCheckWithNothingMissingLeavesAnOldReportAlone) {
  for (const char* name : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg"}) {
    writeFile(name, "x");
  }
  writeFile("failedimages.txt", "old");
  // Three files give "Images found: 4" because a.jpg is counted for both entries. With nothing
  // missing, neither the missing count nor the "Written to" line appears.
  EXPECT_EQ(run({"pics", "y"}, 2), kBanner + kIntake + kImagesPrompt + "OK: pics" + kSep + "\r\n" +
                                       "Confirm images? (y/n)\r\n"
                                       "Images found: 4\r\n"
                                       "\r\n"
                                       "Output directory for RSS files -->" +
                                       kTrap);
  EXPECT_EQ(readFile("failedimages.txt"), "old");
}

TEST_F(DialogueRun, AnyOtherKeySkipsTheCheck) {
  writeFile("pics/a.jpg", "x");
  writeFile("failedimages.txt", "old");
  // The last key is the escape sequence a terminal sends for the up arrow. The next prompt follows
  // directly, so its three bytes are used up as one answer.
  for (const char* key : {"n", "", "x", "\x1b[A"}) {
    EXPECT_EQ(run({"pics", key}, 2), kBanner + kIntake + skippedCheck("pics") +
                                         "Output directory for RSS files -->" + kTrap)
        << "key \"" << key << '"';
  }
  EXPECT_EQ(readFile("failedimages.txt"), "old");
}

TEST_F(DialogueRun, OutputFolderIsShownWithoutOneTrailingSeparator) {
  writeFile("pics/a.jpg", "x");
  makeDirs("feeds/sub");
  struct Case {
    std::string answer, shown;
  };
  // Just one separator comes off: "feeds" with two of them is shown with one left.
  const Case cases[] = {
      {"feeds", "feeds"}, {"feeds" + kSep, "feeds"}, {"feeds" + kSep + kSep, "feeds" + kSep}};
  for (const Case& c : cases) {
    // The same answer goes to both folder questions, so both are held to the same rule. The
    // answers then run out at the date range, whose prompt is the last text before the trap.
    EXPECT_EQ(run({"pics", "n", c.answer, c.answer}, 2),
              kBanner + kIntake + skippedCheck("pics") + "Output directory for RSS files -->OK: " +
                  c.shown + "\r\n\r\nOutput directory for image files -->OK: " + c.shown +
                  "\r\n\r\n" + "Enter date range to include (blank for all)\r\n" +
                  "Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"\r\n-->" + kTrap)
        << "answer \"" << c.answer << '"';
  }
}

TEST_F(DialogueRun, MissingOutputFolderEndsTheRun) {
  writeFile("pics/a.jpg", "x");
  const std::string feedsAccepted = "Output directory for RSS files -->OK: feeds\r\n\r\n";
  // A lone separator is refused like a blank answer, although the system itself could take it for
  // a root folder.
  for (const std::string& answer :
       std::vector<std::string>{"", kSep, "diary.txt", "nowhere", "nowhere" + kSep}) {
    // The bad answer is tried at the first folder question, where "out" is left unread, and then
    // at the second, after "feeds" has been accepted.
    EXPECT_EQ(run({"pics", "n", answer, "out"}, 1),
              kBanner + kIntake + skippedCheck("pics") + "Output directory for RSS files -->" +
                  "Error: Output directory does not exist\r\n")
        << "answer \"" << answer << '"';
    EXPECT_EQ(run({"pics", "n", "feeds", answer}, 1),
              kBanner + kIntake + skippedCheck("pics") + feedsAccepted +
                  "Output directory for image files -->" +
                  "Error: Output directory does not exist\r\n")
        << "answer \"" << answer << '"';
  }
  // A refused folder must not be created on the way.
  EXPECT_FALSE(fileExists("nowhere"));
}

// Paths dropped from a file manager, in either quoting style, are taken for the paths they
// quote and shown without their quotes.
TEST(DialoguePaths, DroppedPathsAreTakenWithoutTheirQuotes) {
  TempDir dir;
  makeDirs("My Diary");
  writeFile(printedPaths("My Diary/diary.txt"),
            dumpEntry(1, "2008/04/25 14:05", "First", "", "one\r\n") + kDumpEnd);
  makeDirs("My Pictures");
  writeFile(printedPaths("My Pictures/a.jpg"), "x");
  makeDirs("My Feeds");
  makeDirs("My Out");
  // Covers single and double quotes, a separator inside the quotes and spaces after the closing
  // one. The answers end after the image folder, hence status 2.
  const ProgramRun run =
      runJotfeed(answerLines({printedPaths("'My Diary/diary.txt' "), "\"My Pictures\"", "n",
                              printedPaths("'My Feeds/' "), "\"My Out\"  "}));
  EXPECT_EQ(run.exitStatus, 2);
  const std::string& shown = run.output;
  for (const std::string line :
       {"dump --> OK: My Diary/diary.txt\r\n", "directory --> OK: My Pictures/\r\n",
        "RSS files -->OK: My Feeds\r\n", "image files -->OK: My Out\r\n"}) {
    // Searches for the echoed answers one by one instead of comparing the whole output, and prints
    // that output when one is not found.
    EXPECT_NE(shown.find(printedPaths(line)), std::string::npos) << line << shown;
  }
}

// The dump named as the one argument, as a file dropped on the program's icon names it, shows
// as that answer piped would; the piped answers then start at the incoming folder. A name that
// fails ends the run at once with the same line as in a pipe.
TEST_F(DialogueRun, DumpNamedAsTheArgumentAnswersTheFirstQuestion) {
  writeFile("pics/a.jpg", "x");
  // In order: picture folder, check, two output folders, range, prefix, thumbnail size and six
  // switches. The start signal is left out on purpose, so no feeds are written.
  const std::vector<std::string> rest = {"pics", "y", "feeds", "out", "2009", "", "",
                                         "n",    "n", "n",     "n",   "n",    "n"};
  std::vector<std::string> all = rest;
  all.insert(all.begin(), "diary.txt");
  const ProgramRun piped = runJotfeed(answerLines(all));
  for (const std::string argument : {"diary.txt", "'diary.txt' "}) {
    // `rest` lacks the dump's name. Were the argument ignored, "pics" would be taken as the dump
    // and the outputs would differ.
    const ProgramRun named = runJotfeed(answerLines(rest), {argument});
    EXPECT_EQ(named.output, piped.output) << argument;
    EXPECT_EQ(named.errors, "");
    EXPECT_EQ(named.exitStatus, piped.exitStatus);
  }
  EXPECT_EQ(piped.exitStatus, 2);  // the answers end at the start signal

  for (const std::string argument : {"missing.txt", "pics"}) {
    // `all` still begins with a good dump name, so this also shows that a failed argument does not
    // fall back to the piped answers.
    const ProgramRun missing = runJotfeed(answerLines(all), {argument});
    EXPECT_EQ(missing.output,
              kBanner + "Location of OKU diary dump --> Error: File not found!\r\n");
    EXPECT_EQ(missing.exitStatus, 1);
  }
}

TEST_F(DialogueRun, ThumbnailSizeOutsideOneToAThousandIsAnnounced) {
  writeFile("pics/a.jpg", "x");
  struct Case {
    std::string answer, lines;
  };
  // The upper bound itself passes: 1000 is accepted and 1001 is not. "120px" brings no message
  // either, so letters after the digits do not make the size fall back to 80.
  const Case cases[] = {{"", "Using default size of 80\r\n"},
                        {"abc", "Using default size of 80\r\n"},
                        {"1001", "Using default size of 80\r\n"},
                        {"120px", ""},
                        {"1000", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(run({"pics", "n", "feeds", "out", "", "", c.answer, "", "", "", "", "", ""}, 2),
              kBanner + kIntake + skippedCheck("pics") +
                  "Output directory for RSS files -->OK: feeds\r\n\r\n"
                  "Output directory for image files -->OK: out\r\n\r\n" +
                  settingsAfterFolders(c.lines, kAllNo) + kTrap)
        << "answer \"" << c.answer << '"';
  }
}

TEST_F(DialogueRun, OnlyYesOrNoInEitherCaseChangesASwitch) {
  writeFile("pics/a.jpg", "x");
  struct Case {
    // Five include answers, then the one for stripping links, in the order the questions are
    // asked.
    std::vector<std::string> keys;
    std::string lines;
  };
  // Unrecognised keys leave the default: "x", the arrow key and " y" with its leading space all
  // give No for an include. "yes" counts as y. The last row answers y where Yes is already the
  // default, so it matches the blank row.
  const Case cases[] = {
      {{"", "", "", "", "", ""}, kAllNo},
      {{"y", "Y", "yes", "x", "n", "n"},
       "  Include **BLIST1**? Yes\r\n"
       "  Include **BLIST2**? Yes\r\n"
       "  Include **OKUONLY**? Yes\r\n"
       "  Include **ADULT/YOUTH**? No\r\n"
       "  Include other **USER** Directives? No\r\n"
       "\r\n"
       "  Strip all internal (OKU) links? No\r\n"},
      {{"n", " y", "\x1b[A", "N", "Y", "N"},
       "  Include **BLIST1**? No\r\n"
       "  Include **BLIST2**? No\r\n"
       "  Include **OKUONLY**? No\r\n"
       "  Include **ADULT/YOUTH**? No\r\n"
       "  Include other **USER** Directives? Yes\r\n"
       "\r\n"
       "  Strip all internal (OKU) links? No\r\n"},
      {{"", "", "", "", "", "y"}, kAllNo},
  };
  for (const Case& c : cases) {
    // The size 80 is within range and brings no message, which is why the expected text below
    // passes an empty `thumbLines`.
    std::vector<std::string> answers = {"pics", "n", "feeds" + kSep, "out" + kSep, "", "", "80"};
    answers.insert(answers.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(run(answers, 2), kBanner + kIntake + skippedCheck("pics") +
                                   "Output directory for RSS files -->OK: feeds\r\n\r\n"
                                   "Output directory for image files -->OK: out\r\n\r\n" +
                                   settingsAfterFolders("", c.lines) + kTrap);
  }
}

}  // namespace
}  // namespace jotfeed
