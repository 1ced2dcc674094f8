// The built program from its start to the end of the dump intake, with answers piped in.
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// No line end follows, since piped answers are not echoed: the program's next text continues
// directly behind the prompt in the expected output.
const std::string kDumpPrompt = "Location of OKU diary dump --> ";

std::string entry(int number, std::string_view date, std::string_view title) {
  // The number goes into the picture name and the body, so that no two entries of a dump are
  // alike.
  const std::string written = std::to_string(number);
  return dumpEntry(number, date, title, "http://pics.example/u/" + written + "-g.jpg",
                   "Body of entry " + written + "\r\n");
}

// Looks at LF only, so text without one passes, as does a lone CR. The callers therefore also
// check that the output ends in CR LF.
bool everyLineEndsInCrLf(std::string_view text) {
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    // The test for 0 comes first, as there is no byte before an LF at the very start.
    if (at == 0 || text[at - 1] != '\r') {
      return false;
    }
  }
  return true;
}

TEST(IntakeRun, MissingDumpEndsWithNotFound) {
  TempDir dir;
  makeDirs("folder");
  // A folder and an empty answer are treated like a name that does not exist.
  for (const std::string answer : {"missing.txt", "folder", ""}) {
    const ProgramRun run = runJotfeed(answerLines({answer}));
    EXPECT_EQ(run.output, kBanner + kDumpPrompt + "Error: File not found!\r\n") << answer;
    EXPECT_EQ(run.exitStatus, 1) << answer;
  }
}

TEST(IntakeRun, GoodDumpIsSummarisedAndTheImageQuestionFollows) {
  TempDir dir;
  // The line before the first header belongs to no entry and is passed over. Entry 2 has an empty
  // title, which is allowed and still counts towards the three.
  writeFile("diary dump.txt", "Saved page\r\n" + entry(1, "2005/01/02 03:04", "First") +
                                  entry(2, "2005/02/03 04:05", "") +
                                  entry(3, "2006/12/31 23:59", "Last") + kDumpEnd);
  // The answer ends in CR LF, as an answers file written on another system would.
  const ProgramRun run = runJotfeed("diary dump.txt\r\n");
  // The range runs from the last entry of the dump to the first. Input is used up after one
  // answer, so the question about the image folder is printed and then runs the trap, with 3 as
  // the last entry read.
  EXPECT_EQ(run.output, kBanner + kDumpPrompt +
                            "OK: diary dump.txt\r\n"
                            "\r\n"
                            "Imported 3 diary entries.\r\n"
                            "Date range: 2006/12/31 23:59 to 2005/01/02 03:04\r\n"
                            "\r\n"
                            "Location of incoming image directory --> " +
                            trapLines(3));
  EXPECT_EQ(run.exitStatus, 2);
}

TEST(IntakeRun, DumpWithLineFeedsAloneReadsAsWithCarriageReturns) {
  TempDir dir;
  std::string dump = "Saved page\r\n" + entry(1, "2005/01/02 03:04", "First") +
                     entry(2, "2006/12/31 23:59", "Last") + kDumpEnd;
  // Erasing the CR moves the LF to `at`, so the search can go on from the same place. The end
  // marker loses its CR too, which leaves no CR LF in the whole file.
  for (std::size_t at = dump.find("\r\n"); at != std::string::npos; at = dump.find("\r\n", at)) {
    dump.erase(at, 1);
  }
  writeFile("dump.txt", dump);
  const ProgramRun run = runJotfeed(answerLines({"dump.txt"}));
  EXPECT_EQ(run.output, kBanner + kDumpPrompt +
                            "OK: dump.txt\r\n"
                            "\r\n"
                            "Imported 2 diary entries.\r\n"
                            "Date range: 2006/12/31 23:59 to 2005/01/02 03:04\r\n"
                            "\r\n"
                            "Location of incoming image directory --> " +
                            trapLines(2));
  EXPECT_EQ(run.exitStatus, 2);
}

// Writes `head`, then `zeros` bytes 0 (a hole that the file system need not store), then `tail`.
void writeFileWithZeros(const std::string& path, std::string_view head, std::uintmax_t zeros,
                        std::string_view tail) {
  writeFile(path, head);
  // Growing a file fills the new part with bytes 0. The new size is counted from `head`, which
  // must therefore have been written without changing its line ends.
  std::filesystem::resize_file(path, head.size() + zeros);
  // Append mode puts `tail` behind the zeros; opening for output alone would empty the file. The
  // stream is closed on return, before the program reads the file.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

TEST(IntakeRun, LinesThrownAwayAreNotHeldAndABodyIsHeldOnce) {
  // The limits below are compared with the peak of the whole process, which says nothing about the
  // program when a sanitizer adds its own share.
  if (!kPeakMemoryIsTheProgramsOwn) {
    GTEST_SKIP() << "the sanitizer keeps memory of its own beside the program's";
  }
  TempDir dir;
  constexpr long long kMiB = 1 << 20;
  // Four times the 64 MiB allowed where the giant line is thrown away, so a program that stored it
  // would clearly exceed the limit.
  constexpr long long kGiant = 256 * kMiB;
  // Stops before the blank line that opens the body. Zeros put right behind it form one more
  // header line, while `head` with another CR LF makes them the body.
  const std::string head = "ENTRY    1" + kDashes + "\r\nDate: d\r\nTitle: t\r\n";
  struct Case {
    std::string name, head, tail;
    bool imported;
    long long memoryLimit;
  };
  // The body has to be kept, so its limit is 256 + 64 = 320 MiB. A second copy would need 512 MiB
  // and fail.
  const Case cases[] = {
      {"a dump without any line end", "", "", false, 64 * kMiB},
      {"a giant line before the first header", "", "\r\n" + head + "\r\nbody\r\n" + kDumpEnd, true,
       64 * kMiB},
      {"a giant line after the title", head, "\r\nbody\r\n" + kDumpEnd, true, 64 * kMiB},
      {"a giant body line", head + "\r\n", "\r\n" + kDumpEnd, true, kGiant + 64 * kMiB},
  };
  for (const Case& c : cases) {
    writeFileWithZeros("dump.txt", c.head, kGiant, c.tail);
    const ProgramRun run = runJotfeed(answerLines({"dump.txt"}));
    EXPECT_THAT(run.output, EndsWith(c.imported ? "\r\nImported 1 diary entries.\r\n"
                                                  "Date range: d to d\r\n"
                                                  "\r\n"
                                                  "Location of incoming image directory --> " +
                                                      trapLines(1)
                                                : "OK: dump.txt\r\n"
                                                  "Error: Not a diary dump: no entry found in "
                                                  "dump.txt.\r\n"))
        << c.name;
    // Measured over the whole run, so even a short-lived copy of the line counts.
    EXPECT_LT(run.peakMemoryBytes, c.memoryLimit) << c.name;
  }
}

TEST(IntakeRun, CorruptDumpEndsWithItsMessage) {
  TempDir dir;
  struct Case {
    std::string dump;
    std::string message;
  };
  // The cases pin the order of the checks. 1E+05 is read as 100000, and its entry has a date but
  // no title; the range is complained about, so it is judged after the date and before the title.
  // The good entry in front shows that the message names the bad one.
  const Case cases[] = {
      {entry(1, "d", "t") + entryHeader("2") + "Title: t\r\n",
       "Error: Diary file appears corrupt; missing 'Date' on entry 2."},
      {entry(1, "d", "t") + entryHeader("17") + "Date: d\r\nImages: x\r\n\r\n",
       "Error: Diary file appears corrupt; missing 'Title' on entry 17."},
      {entry(1, "d", "t") + entryHeader("1E+05") + "Date: d\r\n",
       "Error: Diary file appears corrupt; entry number 100000 out of range."},
  };
  for (const Case& c : cases) {
    writeFile("dump.txt", c.dump);
    const ProgramRun run = runJotfeed(answerLines({"dump.txt"}));
    // The whole output is compared: after a corrupt entry there is neither an import summary nor a
    // further question.
    EXPECT_EQ(run.output, kBanner + kDumpPrompt + "OK: dump.txt\r\n" + c.message + "\r\n");
    EXPECT_EQ(run.exitStatus, 1) << c.message;
  }
}

TEST(IntakeRun, DumpWithoutItsEndRunsTheTrap) {
  TempDir dir;
  struct Case {
    std::string dump;
    int lastEntryNumber;
  };
  // The first dump just stops. In the second the byte 0x1a ends the data, so the marker behind it
  // is not seen and entry 1 is the last one read.
  const Case cases[] = {
      {entry(1, "d", "t") + entry(2, "d", "t"), 2},
      {entry(1, "d", "t") + "\x1a" + kDumpEnd, 1},
  };
  for (const Case& c : cases) {
    writeFile("dump.txt", c.dump);
    const ProgramRun run = runJotfeed(answerLines({"dump.txt"}));
    EXPECT_EQ(run.output,
              kBanner + kDumpPrompt + "OK: dump.txt\r\n" + trapLines(c.lastEntryNumber));
    EXPECT_EQ(run.exitStatus, 2) << c.lastEntryNumber;
  }
}

TEST(IntakeRun, FileWithoutAnEntryIsNotADump) {
  TempDir dir;
  makeDirs("saved");
  // Written the way the program prints paths, because the same string names the file, answers the
  // question and appears in the expected message.
  const std::string path = printedPaths("saved/page.html");
  // A web page, an empty file and a text without any line end.
  for (const std::string& content : {std::string("<html><body>My diary</body></html>\r\n"),
                                     std::string(), std::string(1000, 'x')}) {
    writeFile(path, content);
    const ProgramRun run = runJotfeed(answerLines({path}));
    EXPECT_EQ(run.output, kBanner + kDumpPrompt + "OK: " + path +
                              "\r\n"
                              "Error: Not a diary dump: no entry found in " +
                              path + ".\r\n");
    EXPECT_EQ(run.exitStatus, 1);
  }
}

// One entry edited on another system ends its lines with LF alone; the rest with CR LF.
TEST(IntakeRun, DumpWithMixedLineEndsLosesNoEntry) {
  TempDir dir;
  // Only this entry is changed, so the reader has to pass from CR LF to LF and back. If LF were
  // not taken as a line end here, the header of entry 3 could be swallowed by the body of entry 2.
  std::string middle = entry(2, "2005/06/07 08:09", "Edited elsewhere");
  for (std::size_t at = middle.find("\r\n"); at != std::string::npos;
       at = middle.find("\r\n", at)) {
    middle.erase(at, 1);
  }
  writeFile("dump.txt", "Saved page\r\n" + entry(1, "2005/01/02 03:04", "First") + middle +
                            entry(3, "2006/12/31 23:59", "Last") + kDumpEnd);
  const ProgramRun run = runJotfeed(answerLines({"dump.txt"}));
  EXPECT_EQ(run.output, kBanner + kDumpPrompt +
                            "OK: dump.txt\r\n"
                            "\r\n"
                            "Imported 3 diary entries.\r\n"
                            "Date range: 2006/12/31 23:59 to 2005/01/02 03:04\r\n"
                            "\r\n"
                            "Location of incoming image directory --> " +
                            trapLines(3));
  EXPECT_EQ(run.exitStatus, 2);
}

TEST(IntakeRun, InputEndingAtTheDumpQuestionRunsTheTrap) {
  TempDir dir;
  const ProgramRun run = runJotfeed("");
  // The trap shows 0 because no entry has been read.
  EXPECT_EQ(run.output, kBanner + kDumpPrompt + trapLines(0));
  EXPECT_EQ(run.exitStatus, 2);
}

TEST(IntakeRun, HelpAndVersionNeedNoDialogue) {
  TempDir dir;
  // The input is empty, so a dialogue that started anyway would run the trap and end with 2
  // instead of 0.
  const ProgramRun help = runJotfeed("", {"--help"});
  EXPECT_THAT(help.output, StartsWith("Usage: jotfeed"));
  EXPECT_THAT(help.output, EndsWith("\r\n"));
  EXPECT_TRUE(everyLineEndsInCrLf(help.output)) << help.output;
  EXPECT_EQ(help.exitStatus, 0);
  const ProgramRun shortHelp = runJotfeed("", {"-h"});
  EXPECT_EQ(shortHelp.output, help.output);
  EXPECT_EQ(shortHelp.exitStatus, 0);

  const ProgramRun version = runJotfeed("", {"--version"});
  EXPECT_THAT(version.output, StartsWith("jotfeed "));
  EXPECT_THAT(version.output, EndsWith("\r\n"));
  EXPECT_TRUE(everyLineEndsInCrLf(version.output)) << version.output;
  EXPECT_EQ(version.exitStatus, 0);

  // "--help" or "--version" anywhere wins.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--frobnicate", "a.txt", "b.txt", "--help"},
        std::vector<std::string>{"a.txt", "-h", "--version"}}) {
    // Help wins over an unknown option and too many names. Between help and version the one given
    // first wins: here "-h" stands before "--version", and the check after the loop has them the
    // other way round.
    const ProgramRun first = runJotfeed("", arguments);
    EXPECT_EQ(first.output, help.output);
    EXPECT_EQ(first.exitStatus, 0);
  }
  const ProgramRun versionFirst = runJotfeed("", {"a.txt", "--version", "--help"});
  EXPECT_EQ(versionFirst.output, version.output);

  // A wrong argument is said (as it is, to a file or pipe), and the usage follows.
  struct Wrong {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  const Wrong cases[] = {
      {{"--frobnicate"}, "jotfeed: unknown option '--frobnicate'"},
      {{"dump.txt", "-v"}, "jotfeed: unknown option '-v'"},
      {{"-\x1b[2J"}, "jotfeed: unknown option '-\x1b[2J'"},
      {{"dump.txt", "my diary.txt"}, "jotfeed: one file name at most, the diary dump"},
      {{"a", "b", "c"}, "jotfeed: one file name at most, the diary dump"}};
  for (const Wrong& c : cases) {
    // A usable answer is waiting in the input, so the empty output shows that the dialogue did not
    // start.
    const ProgramRun wrong = runJotfeed("dump.txt\n", c.arguments);
    EXPECT_EQ(wrong.output, "") << c.complaint;
    // Complaint, blank line and the same usage text as "--help", but on the error stream, and with
    // status 2.
    EXPECT_EQ(wrong.errors, c.complaint + "\r\n\r\n" + help.output);
    EXPECT_EQ(wrong.exitStatus, 2) << c.complaint;
  }
}

}  // namespace
}  // namespace jotfeed
