// The Windows program of the Windows build beside this one, run under wine: in a real console
// (wine gives a program on a pseudo-terminal a console of its own), driven key by key as a
// user would, and on the sample diary against this build's program. Skipped when there is no
// Windows build.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/pty_session.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "support/tree_snapshot.h"

namespace jotfeed {
namespace {

void setWineEnvironment() {
  setenv("WINEPREFIX", JOTFEED_WINDOWS_WINEPREFIX, 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree,mshtml=", 1);
}

// How wine reports a program that ended with 0xC000013A, as Windows reports Ctrl+C: the exit
// code's low byte.
constexpr int kInterruptedStatus = 0x3A;

// Starts the Windows program under wine in the working folder, in a console of its own as a
// double-click does (with `arguments`, as files dropped on its icon); returns only on failure.
int runUnderWine(const std::vector<std::string>& arguments = {}) {
  setWineEnvironment();
  std::vector<std::string> copies = {"wine", JOTFEED_WINDOWS_BINARY};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& copy : copies) {
    argv.push_back(copy.data());
  }
  argv.push_back(nullptr);
  execvp("wine", argv.data());
  return 127;
}

// The same from a Command Prompt, which shares its console with the program.
int runFromCommandPrompt() {
  setWineEnvironment();
  std::string program = std::string("Z:") + JOTFEED_WINDOWS_BINARY;
  std::replace(program.begin(), program.end(), '/', '\\');
  execlp("wine", "wine", "cmd", "/c", program.c_str(), static_cast<char*>(nullptr));
  return 127;
}

// The Windows program and its wine prefix, both made by make windows. Without the prefix the
// tests would make it at once, each its own, and a test could meet another's half-made prefix.
bool haveWindowsBuild() {
  return std::filesystem::exists(JOTFEED_WINDOWS_BINARY) &&
         std::filesystem::exists(std::string(JOTFEED_WINDOWS_WINEPREFIX) + "/system.reg");
}

// The console text without wine's cursor and erase sequences: a cursor step forward stands
// for the blanks it passes, and the CR that wine's console adds before each CR LF goes.
std::string consoleText(const std::string& screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] != '\x1b' || i + 1 >= screen.size() || screen[i + 1] != '[') {
      text += screen[i];
      continue;
    }
    std::size_t end = i + 2;
    while (end < screen.size() && !(screen[end] >= '@' && screen[end] <= '~')) {
      ++end;
    }
    if (end < screen.size() && screen[end] == 'C') {
      text.append(static_cast<std::size_t>(std::atoi(screen.c_str() + i + 2)), ' ');
    }
    i = end;
  }
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\r\r\n") == 0) {
      continue;
    }
    lines += text[i];
  }
  return lines;
}

// How the console shows the audience answers n, N, y, Enter, n and y, and the start.
constexpr std::string_view kAudienceAnswers =
    "  Include **BLIST1**? No\r\n"
    "  Include **BLIST2**? No\r\n"
    "  Include **OKUONLY**? Yes\r\n"
    "  Include **ADULT/YOUTH**? No\r\n"
    "  Include other **USER** Directives? No\r\n"
    "\r\n"
    "  Strip all internal (OKU) links? Yes\r\n"
    "\r\n"
    "Ready? Press any key to start!\r\n";

struct WineConsoleStep {
  std::string prompt, keys;
};
using WineConsoleSteps = std::vector<WineConsoleStep>;

class WineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveWindowsBuild()) {
      GTEST_SKIP() << "no Windows build and wine prefix: make windows makes them";
    }
    writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {"a.jpg"}}}));
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("out");
    writeTestJpeg("in/a.jpg", 64, 48, {200, 40, 40});
  }

  // Waits for `prompt`, gives the console a moment to settle into the mode the program set
  // for its answer (which cannot be seen from outside), then types `keys`.
  static bool answer(PtySession& console, const std::string& prompt, const std::string& keys) {
    if (!console.waitForOutput(prompt)) {
      return false;
    }
    usleep(300000);
    console.type(keys);
    return true;
  }

  using Step = WineConsoleStep;

  // Answers each prompt in turn, then waits for the run to say where the feeds went, and
  // closes the window, which the program keeps until a key is pressed (it has a console of its
  // own here).
  static ::testing::AssertionResult answerAll(PtySession& console, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (!answer(console, step.prompt, step.keys)) {
        return ::testing::AssertionFailure()
               << "no \"" << step.prompt << "\" in: " << consoleText(console.output());
      }
    }
    if (!console.waitForOutput("000101010000-*.xml\r") ||
        !answer(console, "Press any key to close this window.", "q")) {
      return ::testing::AssertionFailure() << consoleText(console.output());
    }
    // The run's account follows "Wrote to", and the wait follows its last line.
    constexpr std::string_view kWait = "\r\n\r\nPress any key to close this window.\r\n";
    const std::string text = consoleText(console.output());
    const std::size_t wrote = text.find("-*.xml\r\n\r\nEntries written: ");
    const std::size_t copied = text.rfind("\r\nPictures copied: ");
    if (wrote == std::string::npos || copied == std::string::npos || copied < wrote ||
        !text.ends_with(kWait) || text.find("\r\n", copied + 2) != text.size() - kWait.size()) {
      return ::testing::AssertionFailure()
             << "no key wait after the last line: " << consoleText(console.output());
    }
    return ::testing::AssertionSuccess();
  }

  TempDir dir_;
};

TEST_F(WineConsole, TextAnswersTakeEnterAndKeysTakeOnePressWithoutEcho) {
  // A picture folder named beyond ASCII, typed in UTF-8, is the folder of that name.
  const std::string pictures = "Bilder-Jos\xC3\xA9";
  makeDirs(pictures);
  writeTestJpeg(pictures + "/a.jpg", 64, 48, {40, 40, 200});
  PtySession console([] { return runUnderWine(); });
  ASSERT_TRUE(console.started());
  const std::vector<Step> steps = {
      {"diary dump -->", "diary.txt\r"},
      {"image directory -->", pictures + "\r"},
      {"(y/n)", "n"},
      {"RSS files -->", "feeds\r"},
      {"image files -->", "out\r"},
      {"HH:MM\"", "\r"},
      {"(prefix) -->", "\r"},
      {"dimension) -->", "80\r"},
      {"BLIST1**?", "n"},
      {"BLIST2**?", "N"},
      {"OKUONLY**?", "y"},
      {"YOUTH**?", "\r\r"},  // the first Enter belongs to the "y" before it
      {"Directives?", "n"},
      {"links?", "y"},
      {"start!", "x"},
  };
  ASSERT_TRUE(answerAll(console, steps));
  EXPECT_EQ(console.finish(), 0);

  const std::string text = consoleText(console.output());
  // Text answers are echoed by the console as typed; keys are not, only the answer they give.
  EXPECT_NE(text.find("Location of OKU diary dump --> diary.txt\r\nOK: diary.txt\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Confirm images? (y/n)\r\n\r\nOutput directory"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(kAudienceAnswers) + "Processing: One [2008/04/25 14:05]\r\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(std::filesystem::exists("feeds/000101010000-1.xml"));
  EXPECT_TRUE(std::filesystem::exists("out/2008/04/t-one-1.jpg"));
  EXPECT_EQ(readFile("out/2008/04/one-1.jpg"), readFile(pictures + "/a.jpg"));
}

// Keys typed before their questions are asked answer them in turn, one each (an Enter right
// after a key belongs to it), and a text answer typed right after a key loses nothing. A title
// that would set the window title and ring the bell reaches the console with those bytes shown
// as "?".
TEST_F(WineConsole, KeysTypedAheadAnswerInTurnAndControlBytesShowAsQuestionMarks) {
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "T\x1b]0;owned\x07!", {"a.jpg"}}}));
  PtySession console([] { return runUnderWine(); });
  ASSERT_TRUE(console.started());
  const std::vector<Step> steps = {
      {"diary dump -->", "diary.txt\r"},
      {"image directory -->", "in\r"},
      {"(y/n)", "nfeeds\r"},
      {"image files -->", "out\r"},
      {"HH:MM\"", "\r"},
      {"(prefix) -->", "\r"},
      {"dimension) -->", "80\r"},
      {"BLIST1**?", "nNy\r\rny\rx"},
  };
  ASSERT_TRUE(answerAll(console, steps));
  EXPECT_EQ(console.finish(), 0);

  const std::string text = consoleText(console.output());
  EXPECT_NE(text.find("OK: feeds\r\n"), std::string::npos) << text;
  EXPECT_NE(
      text.find(std::string(kAudienceAnswers) + "Processing: T?]0;owned?! [2008/04/25 14:05]\r\n"),
      std::string::npos)
      << text;
  EXPECT_TRUE(std::filesystem::exists("feeds/000101010000-1.xml"));
}

// Enter pressed after a key, on its own once the answer shows, answers nothing more: neither
// the next key question nor the next path.
TEST_F(WineConsole, EnterAfterAKeyBelongsToThatKey) {
  PtySession console([] { return runUnderWine(); });
  ASSERT_TRUE(console.started());
  std::vector<Step> steps = {{"diary dump -->", "diary.txt\r"},
                             {"image directory -->", "in\r"},
                             {"(y/n)", "y"},
                             {"Images found: 1\r", "\r"},
                             {"RSS files -->", "feeds\r"},
                             {"image files -->", "out\r"},
                             {"HH:MM\"", "\r"},
                             {"(prefix) -->", "\r"},
                             {"dimension) -->", "80\r"}};
  for (const std::string include :
       {"BLIST1**?", "BLIST2**?", "OKUONLY**?", "YOUTH**?", "Directives?"}) {
    steps.push_back({include, "y"});
    steps.push_back({"Yes\r", "\r"});
  }
  steps.push_back({"links?", "n"});
  steps.push_back({"No\r", "\r"});
  steps.push_back({"start!", "x"});
  ASSERT_TRUE(answerAll(console, steps));
  EXPECT_EQ(console.finish(), 0);

  const std::string text = consoleText(console.output());
  EXPECT_NE(text.find("OK: feeds\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Include **BLIST1**? Yes\r\n"
                      "  Include **BLIST2**? Yes\r\n"
                      "  Include **OKUONLY**? Yes\r\n"
                      "  Include **ADULT/YOUTH**? Yes\r\n"
                      "  Include other **USER** Directives? Yes\r\n"
                      "\r\n"
                      "  Strip all internal (OKU) links? No\r\n"),
            std::string::npos)
      << text;
}

// An Enter pressed two seconds after a key answer is an answer of its own: "No" at a key
// question, the start at "Ready?". An Enter typed with the key still belongs to it.
TEST_F(WineConsole, AnEnterPressedLaterIsAnAnswerOfItsOwn) {
  PtySession console([] { return runUnderWine(); });
  ASSERT_TRUE(console.started());
  const std::vector<Step> steps = {{"diary dump -->", "diary.txt\r"},
                                   {"image directory -->", "in\r"},
                                   {"(y/n)", "n"},
                                   {"RSS files -->", "feeds\r"},
                                   {"image files -->", "out\r"},
                                   {"HH:MM\"", "\r"},
                                   {"(prefix) -->", "\r"},
                                   {"dimension) -->", "80\r"},
                                   {"BLIST1**?", "y"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(answer(console, step.prompt, step.keys)) << consoleText(console.output());
  }
  ASSERT_TRUE(console.waitForOutput("Yes\r")) << consoleText(console.output());
  sleep(2);
  console.type("\r");
  const std::vector<Step> more = {
      {"OKUONLY**?", "y\r"}, {"YOUTH**?", "n"}, {"Directives?", "n"}, {"links?", "y"}};
  for (const Step& step : more) {
    ASSERT_TRUE(answer(console, step.prompt, step.keys)) << consoleText(console.output());
  }
  ASSERT_TRUE(console.waitForOutput("start!")) << consoleText(console.output());
  sleep(2);
  console.type("\r");
  ASSERT_TRUE(console.waitForOutput("000101010000-*.xml\r")) << consoleText(console.output());
  ASSERT_TRUE(answer(console, "Press any key to close this window.", "q"));
  EXPECT_EQ(console.finish(), 0);
  const std::string text = consoleText(console.output());
  EXPECT_NE(text.find("  Include **BLIST1**? Yes\r\n"
                      "  Include **BLIST2**? No\r\n"
                      "  Include **OKUONLY**? Yes\r\n"
                      "  Include **ADULT/YOUTH**? No\r\n"
                      "  Include other **USER** Directives? No\r\n"
                      "\r\n"
                      "  Strip all internal (OKU) links? Yes\r\n"),
            std::string::npos)
      << text;
}

// Started in a console window of its own, as by a double-click, the program keeps the window
// after an early end until a key is pressed, and after the usage text that two files dropped on
// its icon give; started from a Command Prompt it does not wait.
TEST_F(WineConsole, AWindowOfItsOwnStaysUntilAKeyIsPressed) {
  const std::string corrupt = "Error: Diary file appears corrupt; missing 'Date' on entry 1.";
  writeFile("corrupt.txt", entryHeader("1") + "Title: t\r\n" + kDumpEnd);
  PtySession own([] { return runUnderWine(); });
  ASSERT_TRUE(own.started());
  ASSERT_TRUE(answer(own, "diary dump -->", "corrupt.txt\r"));
  ASSERT_TRUE(answer(own, "Press any key to close this window.", "q")) << consoleText(own.output());
  EXPECT_EQ(own.finish(), 1);
  EXPECT_TRUE(consoleText(own.output())
                  .ends_with(corrupt + "\r\n\r\nPress any key to close this window.\r\n"))
      << consoleText(own.output());

  PtySession twoFiles([] { return runUnderWine({"diary.txt", "corrupt.txt"}); });
  ASSERT_TRUE(twoFiles.started());
  ASSERT_TRUE(answer(twoFiles, "Press any key to close this window.", "q"))
      << consoleText(twoFiles.output());
  EXPECT_EQ(twoFiles.finish(), 2);
  const std::string shown = consoleText(twoFiles.output());
  EXPECT_NE(shown.find("jotfeed: one file name at most, the diary dump\r\n\r\nUsage: jotfeed"),
            std::string::npos)
      << shown;
  EXPECT_TRUE(
      shown.ends_with("failure or a wrong argument.\r\n\r\n"
                      "Press any key to close this window.\r\n"))
      << shown;

  // From a Command Prompt the program ends at once: one waiting for a key would not end.
  PtySession shared(runFromCommandPrompt);
  ASSERT_TRUE(shared.started());
  ASSERT_TRUE(answer(shared, "diary dump -->", "corrupt.txt\r"));
  ASSERT_TRUE(shared.waitForOutput(corrupt)) << consoleText(shared.output());
  EXPECT_EQ(shared.finish(), 1);
  EXPECT_EQ(shared.output().find("Press any key"), std::string::npos)
      << consoleText(shared.output());
}

// In a console each answer that fails its test is followed by its "Error: " line and the
// question again, until one passes.
TEST_F(WineConsole, AFailedAnswerIsAskedAgainUntilOnePasses) {
  PtySession console([] { return runUnderWine(); });
  ASSERT_TRUE(console.started());
  const std::vector<Step> steps = {{"diary dump -->", "missing.txt\r"},
                                   {"diary dump -->", "in\r"},
                                   {"diary dump -->", "diary.txt\r"},
                                   {"image directory -->", "feeds\r"},
                                   {"image directory -->", "in\r"},
                                   {"(y/n)", "n"},
                                   {"RSS files -->", "nowhere\r"},
                                   {"RSS files -->", "feeds\r"},
                                   {"image files -->", "in\\a.jpg\r"},
                                   {"image files -->", "out\r"},
                                   {"HH:MM\"", "1990\r"},
                                   {"HH:MM\"", "\r"},
                                   {"(prefix) -->", "\r"},
                                   {"dimension) -->", "80\r"},
                                   {"BLIST1**?", "n"},
                                   {"BLIST2**?", "n"},
                                   {"OKUONLY**?", "n"},
                                   {"YOUTH**?", "n"},
                                   {"Directives?", "n"},
                                   {"links?", "n"},
                                   {"start!", "x"}};
  ASSERT_TRUE(answerAll(console, steps));
  EXPECT_EQ(console.finish(), 0);
  const std::string text = consoleText(console.output());
  const std::string lines[] = {
      "dump --> missing.txt\r\nError: File not found!\r\nLocation of OKU diary dump --> in\r\n"
      "Error: File not found!\r\nLocation of OKU diary dump --> diary.txt\r\nOK: diary.txt\r\n",
      "directory --> feeds\r\n"
      "Error: That directory does not seem to contain any images!\r\n"
      "Location of incoming image directory --> in\r\nOK: in\\\r\n",
      "RSS files -->nowhere\r\nError: Output directory does not exist\r\n"
      "Output directory for RSS files -->feeds\r\nOK: feeds\r\n",
      "image files -->in\\a.jpg\r\nError: Output directory does not exist\r\n"
      "Output directory for image files -->out\r\nOK: out\r\n",
      "Entries in this date range: 0\r\n\r\nEnter date range",
      "Entries in this date range: 1\r\n",
      "Complete!"};
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after " << at << ":\n" << text;
    at = found + line.size();
  }
  EXPECT_TRUE(std::filesystem::exists("out/2008/04/t-one-1.jpg"));
}

// A dump dropped on the program's icon answers the first question; the console then asks from
// the incoming folder on. One not found is followed by the question.
TEST_F(WineConsole, ADumpDroppedOnTheIconAnswersTheFirstQuestion) {
  PtySession console([] { return runUnderWine({"diary.txt"}); });
  ASSERT_TRUE(console.started());
  const std::vector<Step> steps = {{"image directory -->", "in\r"},
                                   {"(y/n)", "n"},
                                   {"RSS files -->", "feeds\r"},
                                   {"image files -->", "out\r"},
                                   {"HH:MM\"", "\r"},
                                   {"(prefix) -->", "\r"},
                                   {"dimension) -->", "80\r"},
                                   {"BLIST1**?", "n"},
                                   {"BLIST2**?", "n"},
                                   {"OKUONLY**?", "n"},
                                   {"YOUTH**?", "n"},
                                   {"Directives?", "n"},
                                   {"links?", "n"},
                                   {"start!", "x"}};
  ASSERT_TRUE(answerAll(console, steps));
  EXPECT_EQ(console.finish(), 0);
  const std::string text = consoleText(console.output());
  EXPECT_NE(text.find("Location of OKU diary dump --> OK: diary.txt\r\n\r\nImported 1 diary"),
            std::string::npos)
      << text;
  EXPECT_TRUE(std::filesystem::exists("feeds/000101010000-1.xml"));

  PtySession missing([] { return runUnderWine({"missing.txt"}); });
  ASSERT_TRUE(missing.started());
  ASSERT_TRUE(answer(missing, "diary dump -->", "diary.txt\r"));
  ASSERT_TRUE(missing.waitForOutput("image directory -->")) << consoleText(missing.output());
  EXPECT_NE(consoleText(missing.output())
                .find("Location of OKU diary dump --> Error: File not found!\r\n"
                      "Location of OKU diary dump --> diary.txt\r\nOK: diary.txt\r\n"),
            std::string::npos)
      << consoleText(missing.output());
}

// A text that could not be printed is a failure, as the run's own output is.
TEST(WindowsProgram, UsageAndVersionThatCannotBePrintedFail) {
  if (!haveWindowsBuild()) {
    GTEST_SKIP() << "no Windows build and wine prefix: make windows makes them";
  }
  setWineEnvironment();
  const std::string program = "wine '" + std::string(JOTFEED_WINDOWS_BINARY) + "' ";
  for (const std::string argument : {"--help", "-h", "--version"}) {
    for (const std::string redirection : {">/dev/full", ">&-"}) {
      const int status =
          std::system((program + argument + " " + redirection + " 2>/dev/null").c_str());
      ASSERT_TRUE(WIFEXITED(status)) << argument << redirection;
      EXPECT_EQ(WEXITSTATUS(status), 2) << argument << redirection;
    }
    EXPECT_EQ(std::system((program + argument + " >/dev/null").c_str()), 0) << argument;
  }
}

// Ctrl+C ends the program where it stands: no error trap, nothing more asked.
TEST_F(WineConsole, CtrlCEndsTheRunAtAQuestion) {
  for (const std::string prompt : {"image directory -->", "BLIST1**?"}) {
    PtySession console([] { return runUnderWine(); });
    ASSERT_TRUE(console.started());
    const struct {
      std::string prompt, keys;
    } steps[] = {{"diary dump -->", "diary.txt\r"},
                 {"image directory -->", "in\r"},
                 {"(y/n)", "n"},
                 {"RSS files -->", "feeds\r"},
                 {"image files -->", "out\r"},
                 {"HH:MM\"", "\r"},
                 {"(prefix) -->", "\r"},
                 {"dimension) -->", "80\r"}};
    for (const auto& step : steps) {
      if (step.prompt == prompt) {
        break;
      }
      ASSERT_TRUE(answer(console, step.prompt, step.keys)) << consoleText(console.output());
    }
    ASSERT_TRUE(answer(console, prompt, "\x03")) << consoleText(console.output());
    console.finish();
    const std::string text = consoleText(console.output());
    EXPECT_EQ(text.find("Unexpected failure"), std::string::npos) << prompt << "\n" << text;
    EXPECT_TRUE(text.ends_with(prompt) || text.ends_with(prompt + " ")) << prompt << "\n" << text;
  }
}

// The answers of a run on the fixture's folders, up to the start.
const WineConsoleSteps& runSteps() {
  static const WineConsoleSteps steps = {{"diary dump -->", "diary.txt\r"},
                                         {"image directory -->", "in\r"},
                                         {"(y/n)", "n"},
                                         {"RSS files -->", "feeds\r"},
                                         {"image files -->", "out\r"},
                                         {"HH:MM\"", "\r"},
                                         {"(prefix) -->", "\r"},
                                         {"dimension) -->", "80\r"},
                                         {"BLIST1**?", "n"},
                                         {"BLIST2**?", "n"},
                                         {"OKUONLY**?", "n"},
                                         {"YOUTH**?", "n"},
                                         {"Directives?", "n"},
                                         {"links?", "y"},
                                         {"start!", "x"}};
  return steps;
}

// Ctrl+C in the middle of the export, with worker threads, at moments spread over the run: the
// program ends at once with the code of an interrupted program, without a key wait, prints
// nothing after it (a line printed once the console was put back would show its title in
// another code page), and cancels the run: the picture tree and the feed folder are as they
// were, the earlier files in them untouched. Repeated, since a late line came once in a few
// runs.
TEST_F(WineConsole, CtrlCMidRunCancelsTheRunAndPrintsNothingAfter) {
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    TestPixels pixels = gradientPixels(1600, 1200);
    pixels.bytes[0] = static_cast<std::uint8_t>(i * 40);
    names.push_back("p" + std::to_string(i) + ".jpg");
    writeTestJpeg("in/" + names.back(), pixels, 95);
  }
  // Far more than the run gets through before the Ctrl+C, also on a busy machine; titles beyond
  // ASCII, printed in UTF-8.
  const std::string title =
      "Entr\xC3\xA9"
      "e";
  std::vector<DumpEntry> entries;
  for (int i = 0; i < 400; ++i) {
    entries.push_back({i % 2 == 0 ? "2008/04/25 14:05" : "2009/06/25 14:05",
                       title + " " + std::to_string(i),
                       {names[i % 6], names[(i + 1) % 6], names[(i + 2) % 6]}});
  }
  writeFile("diary.txt", dumpOf(entries));
  writeFile("feeds/19991231-1.xml", "an earlier run's feed");
  makeDirs("out/2008/04");
  writeFile("out/2008/04/entree-0-1.jpg", "an earlier run's picture");
  const TreeSnapshot feedsBefore = snapshotTree("feeds");
  const TreeSnapshot picturesBefore = snapshotTree("out");
  setenv("JOTFEED_THREADS", "4", 1);
  for (int run = 0; run < 12; ++run) {
    const int delayMilliseconds = run * 150 % 1100;
    const std::string what = "run " + std::to_string(run) + ", Ctrl+C after " +
                             std::to_string(delayMilliseconds) + " ms";
    PtySession console([] { return runUnderWine(); });
    ASSERT_TRUE(console.started());
    for (const Step& step : runSteps()) {
      ASSERT_TRUE(answer(console, step.prompt, step.keys)) << consoleText(console.output());
    }
    ASSERT_TRUE(console.waitForOutput("Processing: ")) << consoleText(console.output());
    usleep(static_cast<useconds_t>(delayMilliseconds) * 1000);
    console.type("\x03");
    const int status = console.finish();
    const std::string text = consoleText(console.output());
    EXPECT_EQ(status, kInterruptedStatus) << what << "\n" << text;
    EXPECT_EQ(text.find("Press any key to close"), std::string::npos) << what << "\n" << text;
    EXPECT_EQ(text.find("Complete!"), std::string::npos) << "too late: " << what << "\n" << text;
    for (std::size_t at = text.find("Processing: "); at != std::string::npos;
         at = text.find("Processing: ", at + 1)) {
      EXPECT_EQ(text.compare(at, 12 + title.size(), "Processing: " + title), 0)
          << what << ": " << text.substr(at, 40);
    }
    // A file removed while another thread of the program still had it open would go only once
    // the wine server closes the program's handles, a moment after it ended.
    for (int wait = 0;
         wait < 50 && !treeFaults(picturesBefore, snapshotTree("out"), {}, {}).empty(); ++wait) {
      usleep(100000);
    }
    EXPECT_THAT(treeFaults(picturesBefore, snapshotTree("out"), {}, {}), ::testing::IsEmpty())
        << what;
    EXPECT_THAT(treeFaults(feedsBefore, snapshotTree("feeds"), {}, {}), ::testing::IsEmpty())
        << what;
  }
  unsetenv("JOTFEED_THREADS");
}

// Ctrl+C during the closing key wait of a window of its own ends the program with the run's
// own status, and keeps what the run made.
TEST_F(WineConsole, CtrlCAtTheClosingWaitKeepsTheRunsStatus) {
  // A corrupt dump ends the run early; a missing one would be asked for again.
  writeFile("corrupt.txt", entryHeader("1") + "Title: t\r\n" + kDumpEnd);
  PtySession early([] { return runUnderWine(); });
  ASSERT_TRUE(early.started());
  ASSERT_TRUE(answer(early, "diary dump -->", "corrupt.txt\r"));
  ASSERT_TRUE(answer(early, "Press any key to close this window.", "\x03"))
      << consoleText(early.output());
  EXPECT_EQ(early.finish(), 1) << consoleText(early.output());

  PtySession completed([] { return runUnderWine(); });
  ASSERT_TRUE(completed.started());
  for (const Step& step : runSteps()) {
    ASSERT_TRUE(answer(completed, step.prompt, step.keys)) << consoleText(completed.output());
  }
  ASSERT_TRUE(answer(completed, "Press any key to close this window.", "\x03"))
      << consoleText(completed.output());
  EXPECT_EQ(completed.finish(), 0) << consoleText(completed.output());
  EXPECT_NE(consoleText(completed.output()).find("Complete!"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("feeds/000101010000-1.xml"));
  EXPECT_EQ(readFile("out/2008/04/one-1.jpg"), readFile("in/a.jpg"));
  EXPECT_TRUE(std::filesystem::exists("out/2008/04/t-one-1.jpg"));
}

// The sample diary with its answers file, converted by both programs the way the demo does it:
// the same console text once "\\" reads as "/", and the same files, byte for byte.
TEST(WindowsProgram, ConvertsTheSampleDiaryAsTheLinuxProgramDoes) {
  if (!haveWindowsBuild()) {
    GTEST_SKIP() << "no Windows build and wine prefix: make windows makes them";
  }
  TempDir dir;
  std::filesystem::copy(std::string(JOTFEED_SOURCE_DIR) + "/examples", "examples",
                        std::filesystem::copy_options::recursive);
  for (const char* folder :
       {"linux/feeds", "linux/pictures", "windows/feeds", "windows/pictures"}) {
    makeDirs(folder);
  }
  std::filesystem::current_path("linux");
  const ProgramRun linux = runJotfeed(readFile("../examples/answers.txt"));
  std::filesystem::current_path("../windows");
  setWineEnvironment();
  const int status =
      std::system(("wine '" + std::string(JOTFEED_WINDOWS_BINARY) +
                   "' <../examples/answers.txt >../windows-console.txt 2>../windows-errors.txt")
                      .c_str());
  std::filesystem::current_path("..");

  ASSERT_EQ(linux.exitStatus, 0) << linux.output;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile("windows-errors.txt"), "");
  std::string console = readFile("windows-console.txt");
  std::replace(console.begin(), console.end(), '\\', '/');
  EXPECT_EQ(console, linux.output);

  const TreeSnapshot fromLinux = snapshotTree("linux");
  const TreeSnapshot fromWindows = snapshotTree("windows");
  EXPECT_GT(fromLinux.size(), 20u);
  ASSERT_EQ(fromWindows.size(), fromLinux.size());
  for (auto a = fromLinux.begin(), b = fromWindows.begin(); a != fromLinux.end(); ++a, ++b) {
    EXPECT_EQ(b->first, a->first);
    EXPECT_EQ(b->second.kind, a->second.kind) << a->first;
    EXPECT_EQ(b->second.size, a->second.size) << a->first;
    EXPECT_EQ(b->second.hash, a->second.hash) << a->first;
  }
}

}  // namespace
}  // namespace jotfeed
