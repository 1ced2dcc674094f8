// The built program on a pseudo-terminal, typed at as a user at a keyboard would: the habits
// of people at a terminal, and what the terminal is shown. POSIX only.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {
namespace {

// Starts the program in the working folder with `arguments`; returns only on failure.
int runProgram(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies = arguments;
  std::string program = JOTFEED_BINARY;
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  return 127;
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {"a.jpg"}}}));
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("out");
    writeTestJpeg("in/a.jpg", 64, 48, {200, 40, 40});
  }

  struct Step {
    std::string prompt, keys;
    // Typed once the terminal has left its line mode: for a key, or for the line editor.
    bool isKey = false;
  };

  // Answers each prompt in turn; false with the screen so far when a prompt does not come.
  static ::testing::AssertionResult answerAll(PtySession& terminal,
                                              const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (!terminal.waitForOutput(step.prompt) ||
          (step.isKey && !terminal.waitForLineMode(false))) {
        return ::testing::AssertionFailure()
               << "no \"" << step.prompt << "\" in: " << terminal.output();
      }
      terminal.type(step.keys);
    }
    return ::testing::AssertionSuccess();
  }

  // `steps`, then the answers after the date range: an empty prefix, size 80, every key "n",
  // and the start.
  static std::vector<Step> withRestOfTheRun(std::vector<Step> steps) {
    steps.push_back({"(prefix) -->", "\r", true});
    steps.push_back({"dimension) -->", "80\r", true});
    for (const char* prompt :
         {"BLIST1**? ", "BLIST2**? ", "OKUONLY**? ", "YOUTH**? ", "Directives? ", "links? "}) {
      steps.push_back({prompt, "n", true});
    }
    steps.push_back({"start!", "x", true});
    return steps;
  }

  TempDir dir_;
};

// Enter pressed after a key answers nothing more: neither the next key question nor the next
// path, whether typed with the key or on its own after the answer shows.
TEST_F(TerminalRun, EnterAfterAKeyBelongsToThatKey) {
  PtySession terminal([] { return runProgram({}); });
  ASSERT_TRUE(terminal.started());
  std::vector<Step> steps = {{"diary dump --> ", "diary.txt\r"},
                             {"image directory --> ", "in\r"},
                             {"(y/n)", "y", true},
                             {"Images found: 1\r\n", "\r"},
                             {"RSS files -->", "feeds\r"},
                             {"image files -->", "out\r"},
                             {"HH:MM\"", "\r"},
                             {"(prefix) -->", "\r"},
                             {"dimension) -->", "80\r"},
                             {"BLIST1**? ", "y\r", true},
                             {"BLIST2**? ", "y", true},
                             {"Yes\r\n", "\r"},
                             {"OKUONLY**? ", "y\r", true},
                             {"YOUTH**? ", "y", true},
                             {"Yes\r\n", "\r"},
                             {"Directives? ", "Y\r", true},
                             {"links? ", "n", true},
                             {"No\r\n", "\r"},
                             {"start!", "x", true}};
  ASSERT_TRUE(answerAll(terminal, steps));
  ASSERT_TRUE(terminal.waitForOutput("Complete!")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 0);
  const std::string& shown = terminal.output();
  EXPECT_NE(shown.find("OK: feeds\r\n"), std::string::npos) << shown;
  // Keys typed while the program is between two key waits are echoed by the terminal itself
  // ("Y" and an empty line); so each question is followed to the first answer word after it.
  const std::pair<const char*, const char*> answers[] = {
      {"Include **BLIST1**? ", "Yes\r\n"},  {"Include **BLIST2**? ", "Yes\r\n"},
      {"Include **OKUONLY**? ", "Yes\r\n"}, {"Include **ADULT/YOUTH**? ", "Yes\r\n"},
      {"Directives? ", "Yes\r\n"},          {"(OKU) links? ", "No\r\n"}};
  for (const auto& [question, answer] : answers) {
    const std::size_t asked = shown.find(question);
    ASSERT_NE(asked, std::string::npos) << question << shown;
    const std::size_t yes = shown.find("Yes\r\n", asked);
    const std::size_t no = shown.find("No\r\n", asked);
    EXPECT_EQ(std::min(yes, no), shown.find(answer, asked)) << question << shown;
  }
}

// An Enter pressed two seconds after a key answer is an answer of its own: "No" at a key
// question, the start at "Ready?". An Enter typed with the key still belongs to it.
TEST_F(TerminalRun, AnEnterPressedLaterIsAnAnswerOfItsOwn) {
  PtySession terminal([] { return runProgram({}); });
  ASSERT_TRUE(terminal.started());
  const std::vector<Step> steps = {{"diary dump --> ", "diary.txt\r"},
                                   {"image directory --> ", "in\r"},
                                   {"(y/n)", "n", true},
                                   {"RSS files -->", "feeds\r"},
                                   {"image files -->", "out\r"},
                                   {"HH:MM\"", "\r"},
                                   {"(prefix) -->", "\r"},
                                   {"dimension) -->", "80\r"},
                                   {"BLIST1**? ", "y", true}};
  ASSERT_TRUE(answerAll(terminal, steps));
  ASSERT_TRUE(terminal.waitForOutput("Yes\r\n")) << terminal.output();
  sleep(2);
  terminal.type("\r");
  const std::vector<Step> more = {{"OKUONLY**? ", "y\r", true},
                                  {"YOUTH**? ", "n", true},
                                  {"Directives? ", "n", true},
                                  {"links? ", "y", true}};
  ASSERT_TRUE(answerAll(terminal, more));
  ASSERT_TRUE(terminal.waitForOutput("start!")) << terminal.output();
  sleep(2);
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitForOutput("Complete!")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 0);
  const std::string& shown = terminal.output();
  EXPECT_NE(shown.find("  Include **BLIST1**? Yes\r\n"
                       "  Include **BLIST2**? No\r\n"
                       "  Include **OKUONLY**? Yes\r\n"
                       "  Include **ADULT/YOUTH**? No\r\n"
                       "  Include other **USER** Directives? No\r\n"
                       "\r\n"
                       "  Strip all internal (OKU) links? Yes\r\n"),
            std::string::npos)
      << shown;
}

// Paths dropped from a file manager in either quoting style, a folder name completed by Tab,
// and an answer edited in its middle with the cursor keys.
TEST_F(TerminalRun, DroppedPathsTabAndCursorKeysGiveTheAnswersMeant) {
  makeDirs("My Pictures");
  writeTestJpeg("My Pictures/a.jpg", 64, 48, {200, 40, 40});
  PtySession terminal([] { return runProgram({}); });
  ASSERT_TRUE(terminal.started());
  const std::vector<Step> steps = {
      {"diary dump --> ", "'diary.txt' \r", true},
      {"image directory --> ", "\"My Pictures\"\r", true},
      {"(y/n)", "n", true},
      {"RSS files -->", "fe\t\r", true},
      {"image files -->", "out\r", true},
      {"HH:MM\"", "\r", true},
      {"(prefix) -->", "http://pics\x1b[D\x1b[D\x1b[D\x1b[Dimg.\r", true},
      {"dimension) -->", "\r", true}};
  ASSERT_TRUE(answerAll(terminal, steps));
  ASSERT_TRUE(terminal.waitForOutput("BLIST1**? ")) << terminal.output();
  const std::string& shown = terminal.output();
  for (const std::string line :
       {"OK: diary.txt\r\n", "OK: My Pictures/\r\n", "OK: feeds\r\n", "OK: http://img.pics/\r\n"}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
  }
}

TEST_F(TerminalRun, AWrongArgumentIsNamedWithItsControlBytesShown) {
  PtySession terminal([] { return runProgram({"-my\x1b[2Jdiary.txt"}); });
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForOutput("Usage: jotfeed")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 2);
  EXPECT_TRUE(terminal.output().starts_with("jotfeed: unknown option '-my?[2Jdiary.txt'\r\n"))
      << terminal.output();
}

// Each answer that fails its test is followed by its "Error: " line and the question again,
// until one passes; a leading "~" is the home folder.
TEST_F(TerminalRun, AFailedAnswerIsAskedAgainUntilOnePasses) {
  makeDirs("home");
  writeFile("home/diary.txt", readFile("diary.txt"));
  const std::string home = dir_.path() + "/home";
  PtySession terminal([&home] {
    setenv("HOME", home.c_str(), 1);
    return runProgram({});
  });
  ASSERT_TRUE(terminal.started());
  const std::vector<Step> steps = withRestOfTheRun({{"diary dump --> ", "missing.txt\r", true},
                                                    {"diary dump --> ", "in\r", true},
                                                    {"diary dump --> ", "~/diary.txt\r", true},
                                                    {"image directory --> ", "feeds\r", true},
                                                    {"image directory --> ", "in\r", true},
                                                    {"(y/n)", "n", true},
                                                    {"RSS files -->", "nowhere\r", true},
                                                    {"RSS files -->", "feeds\r", true},
                                                    {"image files -->", "in/a.jpg\r", true},
                                                    {"image files -->", "out\r", true},
                                                    {"HH:MM\"", "1990\r", true},
                                                    {"HH:MM\"", "\r", true}});
  ASSERT_TRUE(answerAll(terminal, steps));
  ASSERT_TRUE(terminal.waitForOutput("Complete!")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 0);
  const std::string& shown = terminal.output();
  // The lines in the order they must come, each once.
  const std::string lines[] = {"Error: File not found!\r\n",
                               "Error: File not found!\r\n",
                               "OK: " + home + "/diary.txt\r\n",
                               "Error: That directory does not seem to contain any images!\r\n",
                               "OK: in/\r\n",
                               "Error: Output directory does not exist\r\n",
                               "OK: feeds\r\n",
                               "Error: Output directory does not exist\r\n",
                               "OK: out\r\n",
                               "Entries in this date range: 0\r\n\r\nEnter date range",
                               "Entries in this date range: 1\r\n",
                               "Complete!"};
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = shown.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after " << at << ":\n" << shown;
    at = found + line.size();
  }
  EXPECT_TRUE(fileExists("out/2008/04/one-1.jpg"));
}

// The dump named as the argument shows as a piped answer does, and the questions go on at the
// incoming folder; one that is not found is followed by the question.
TEST_F(TerminalRun, ADumpNamedAsTheArgumentAnswersTheFirstQuestion) {
  PtySession named([] { return runProgram({"diary.txt"}); });
  ASSERT_TRUE(named.started());
  ASSERT_TRUE(answerAll(named, withRestOfTheRun({{"image directory --> ", "in\r", true},
                                                 {"(y/n)", "n", true},
                                                 {"RSS files -->", "feeds\r", true},
                                                 {"image files -->", "out\r", true},
                                                 {"HH:MM\"", "\r", true}})));
  ASSERT_TRUE(named.waitForOutput("Complete!")) << named.output();
  EXPECT_EQ(named.finish(), 0);
  EXPECT_NE(named.output().find("\r\nLocation of OKU diary dump --> OK: diary.txt\r\n\r\n"
                                "Imported 1 diary entries.\r\n"),
            std::string::npos)
      << named.output();
  EXPECT_TRUE(fileExists("feeds/000101010000-1.xml"));

  PtySession missing([] { return runProgram({"missing.txt"}); });
  ASSERT_TRUE(missing.started());
  ASSERT_TRUE(answerAll(missing, {{"diary dump --> ", "diary.txt\r", true}}));
  ASSERT_TRUE(missing.waitForOutput("image directory --> ")) << missing.output();
  EXPECT_NE(missing.output().find("\r\nLocation of OKU diary dump --> Error: File not found!\r\n"
                                  "Location of OKU diary dump --> "),
            std::string::npos)
      << missing.output();
  EXPECT_NE(missing.output().find("OK: diary.txt\r\n"), std::string::npos) << missing.output();
}

// A text that could not be printed is a failure, as the run's own output is.
TEST(ProgramText, UsageAndVersionThatCannotBePrintedFail) {
  for (const std::string argument : {"--help", "-h", "--version"}) {
    for (const std::string redirection : {">/dev/full", ">&-"}) {
      const int status = std::system(
          ("'" + std::string(JOTFEED_BINARY) + "' " + argument + " " + redirection + " 2>/dev/null")
              .c_str());
      ASSERT_TRUE(WIFEXITED(status)) << argument << redirection;
      EXPECT_EQ(WEXITSTATUS(status), 2) << argument << redirection;
    }
    EXPECT_EQ(
        std::system(("'" + std::string(JOTFEED_BINARY) + "' " + argument + " >/dev/null").c_str()),
        0)
        << argument;
  }
}

}  // namespace
}  // namespace jotfeed
