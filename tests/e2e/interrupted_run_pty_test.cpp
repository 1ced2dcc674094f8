// Runs over many pictures with one and with several thumbnail threads, interrupted at random
// moments by Ctrl-C typed on their terminal, SIGTERM or SIGHUP: each must end by that signal
// and cancel the run, leaving the picture tree and the feed folder exactly as they were, so
// that the next run names its pictures as if none had run before. POSIX only.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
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

using ::testing::IsEmpty;

// The sanitizers slow every run down many times: fewer and shorter runs still meet every
// signal.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRuns = 6;
constexpr int kEntries = 20;
#else
constexpr int kRuns = 24;
constexpr int kEntries = 60;
#endif
// After this many interrupted runs, one more runs to its end.
constexpr int kSecondRunEvery = 3;

// Pictures of distinct bytes, each large enough that a copy takes a few writes and a thumbnail
// a while, and a dump of entries that use them all.
void writeRunFiles() {
  makeDirs("in");
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    TestPixels pixels = gradientPixels(1200, 900);
    pixels.bytes[0] = static_cast<std::uint8_t>(i * 31);
    names.push_back("p" + std::to_string(i) + ".jpg");
    writeTestJpeg("in/" + names.back(), pixels, 90);
  }
  writeTestPng("in/flat.png", 500, 400, {20, 160, 60});
  names.push_back("flat.png");
  std::vector<DumpEntry> entries;
  for (int i = 0; i < kEntries; ++i) {
    // Into a month folder there before, and into folders the run makes.
    const std::string date =
        i % 4 == 3 ? "2009/05/10 12:00" : "2008/0" + std::to_string(1 + i % 3) + "/10 12:00";
    entries.push_back(
        {date,
         "Entry " + std::to_string(i),
         {names[i % names.size()], names[(i + 3) % names.size()], names[(i + 5) % names.size()]}});
  }
  writeFile("diary.txt", dumpOf(entries));
  writeFile("answers.txt", answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", "/p/",
                                        "120", "n", "n", "n", "n", "n", "y", ""}));
}

// A fresh output: a feed folder with an earlier run's feed, and a picture folder with a
// bystander in a month folder the run writes into.
void prepareOutput() {
  std::filesystem::remove_all("feeds");
  std::filesystem::remove_all("pictures");
  makeDirs("feeds");
  writeFile("feeds/20071231-1.xml", "an earlier run's feed");
  makeDirs("pictures/2008/02");
  writeFile("pictures/2008/02/entry-1-1.jpg", readFile("in/p0.jpg"));  // an earlier run's
}

// The program, its answers from a file and its output on the terminal, with `threads` threads.
std::function<int()> programWith(int threads) {
  return [threads] {
    const int answers = open("answers.txt", O_RDONLY);
    if (answers < 0 || dup2(answers, STDIN_FILENO) < 0) {
      return 125;
    }
    setenv("JOTFEED_THREADS", std::to_string(threads).c_str(), 1);
    execl(JOTFEED_BINARY, JOTFEED_BINARY, static_cast<char*>(nullptr));
    return 127;
  };
}

struct Interruption {
  int signalNumber = 0;             // 0: none, the run goes to its end
  std::chrono::microseconds delay;  // after the first progress line
};

// Runs the program, interrupts it, and returns its status.
// `exportTime`, when given, receives how long the run took from its first progress line on,
// the stretch the delays are counted in.
int runInterrupted(int threads, const Interruption& interruption, std::string& output,
                   std::chrono::microseconds* exportTime = nullptr) {
  PtySession terminal(programWith(threads));
  if (!terminal.waitForOutput("Processing: ")) {
    output = terminal.output();
    return -1;
  }
  const auto exportStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(interruption.delay);
  if (interruption.signalNumber == SIGINT) {
    terminal.type("\x03");  // Ctrl-C: the terminal sends SIGINT to the program
  } else if (interruption.signalNumber != 0) {
    terminal.sendSignal(interruption.signalNumber);
  }
  const int status = terminal.finish();
  if (exportTime != nullptr) {
    *exportTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - exportStart);
  }
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  output = terminal.output();
  return status;
}

// The picture tree and the feed folder, under one root.
TreeSnapshot snapshotOutput() {
  TreeSnapshot output;
  for (const std::string folder : {"pictures", "feeds"}) {
    for (const auto& [path, item] : snapshotTree(folder)) {
      output.emplace(folder + "/" + path, item);
    }
  }
  return output;
}

class InterruptedRun : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedRun, CancelsTheRunAndEndsByTheSignal) {
  const int threads = GetParam();
  TempDir dir;
  writeRunFiles();
  const TreeSnapshot incoming = snapshotTree("in");
  prepareOutput();
  const TreeSnapshot before = snapshotOutput();

  // How long a run takes uninterrupted from its first progress line, where the delays are
  // counted from: they spread over it and a little beyond. What it makes is what every run
  // after a cancelled one must make too.
  std::string output;
  std::chrono::microseconds length{};
  ASSERT_EQ(runInterrupted(threads, {}, output, &length), 0) << output;
  const TreeSnapshot completed = snapshotOutput();

  std::mt19937 random(20 + threads);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int interrupted = 0;
  for (int run = 0; run < kRuns; ++run) {
    prepareOutput();
    const Interruption interruption = {
        signals[run % 3], std::chrono::microseconds(random() % (length.count() * 6 / 5 + 1))};
    const int status = runInterrupted(threads, interruption, output);
    const std::string what = "run " + std::to_string(run) + ", signal " +
                             std::to_string(interruption.signalNumber) + " after " +
                             std::to_string(interruption.delay.count()) + " us";
    EXPECT_THAT(treeFaults(incoming, snapshotTree("in"), {}, {}), IsEmpty()) << what;
    if (status == 0) {
      EXPECT_NE(output.find("Complete!"), std::string::npos) << what;
      EXPECT_THAT(treeFaults(completed, snapshotOutput(), {}, {}), IsEmpty()) << what;
      continue;
    }
    EXPECT_EQ(status, 128 + interruption.signalNumber) << what << "\n" << output;
    ++interrupted;
    EXPECT_THAT(treeFaults(before, snapshotOutput(), {}, {}), IsEmpty()) << what;
    if (run % kSecondRunEvery == 0) {
      ASSERT_EQ(runInterrupted(threads, {}, output), 0) << what << "\n" << output;
      EXPECT_THAT(treeFaults(completed, snapshotOutput(), {}, {}), IsEmpty()) << what;
    }
  }
  // A machine busy with other work may stretch one run and not the next.
  EXPECT_GE(interrupted, kRuns / 4) << "the runs ended before most signals came";
}

INSTANTIATE_TEST_SUITE_P(Threads, InterruptedRun, ::testing::Values(1, 4));

// A process that may make no thread of its own (a process limit of one for an ordinary user)
// has no watcher and no workers: a signal still cancels the run. Needs root to run the program
// as another user under that limit, as CI does; skipped otherwise.
TEST(InterruptedRun, WithoutAThreadToSpareStillCancelsTheRun) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the program as an ordinary user under a process limit";
  }
  TempDir dir;
  writeRunFiles();
  prepareOutput();
  // The ordinary user runs its own copy of the program, writes into the output folders and
  // reads everything else.
  std::filesystem::copy_file(JOTFEED_BINARY, "jotfeed");
  for (const auto& item : std::filesystem::recursive_directory_iterator(".")) {
    std::filesystem::permissions(item.path(), std::filesystem::perms::all);
  }
  std::filesystem::permissions(".", std::filesystem::perms::all);
  const TreeSnapshot before = snapshotOutput();
  constexpr uid_t kNobody = 65534;
  PtySession terminal([] {
    const int answers = open("answers.txt", O_RDONLY);
    const struct rlimit one = {1, 1};
    if (answers < 0 || dup2(answers, STDIN_FILENO) < 0 || setrlimit(RLIMIT_NPROC, &one) != 0 ||
        setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      return 125;
    }
    setenv("JOTFEED_THREADS", "4", 1);
    execl("./jotfeed", "./jotfeed", static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_TRUE(terminal.waitForOutput("Processing: Entry 2 ")) << terminal.output();
  terminal.sendSignal(SIGTERM);
  EXPECT_EQ(terminal.finish(), 128 + SIGTERM) << terminal.output();
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  EXPECT_THAT(treeFaults(before, snapshotOutput(), {}, {}), IsEmpty());
}

// An interactive shell with job control on the terminal. Its kill continues a stopped job
// after sending it the signal, so that the job can act on it.
int runShell() {
  setenv("PS1", "$ ", 1);
  execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
  return 127;
}

// The program stopped with Ctrl+Z while it waits for an answer or a key, then killed from the
// shell: it ends at once by the signal, as any stopped job does, instead of staying stopped
// until it is brought back.
TEST(StoppedRun, EndsAtOnceWhenTheShellKillsIt) {
  TempDir dir;
  writeRunFiles();
  const std::vector<std::string> questions = {"diary dump -->", "(y/n)"};
  for (const std::string& question : questions) {
    PtySession shell(runShell);
    ASSERT_TRUE(shell.waitForOutput("$ ")) << shell.output();
    shell.type(std::string(JOTFEED_BINARY) + "\r");
    ASSERT_TRUE(shell.waitForOutput("diary dump -->")) << shell.output();
    if (question == "(y/n)") {
      shell.type("diary.txt\r");
      ASSERT_TRUE(shell.waitForOutput("image directory -->")) << shell.output();
      shell.type("in\r");
      ASSERT_TRUE(shell.waitForOutput("(y/n)")) << shell.output();
    }
    ASSERT_TRUE(shell.waitForLineMode(false)) << question;
    shell.type("\x1a");  // Ctrl-Z: the terminal sends SIGTSTP
    ASSERT_TRUE(shell.waitForOutput("$ ")) << question << "\n" << shell.output();
    // The job is seen to go on only after a moment; then it has ended, or stopped again.
    shell.type("kill %1; sleep 2; jobs; echo \"jobs \"listed\r");
    ASSERT_TRUE(shell.waitForOutput("jobs listed")) << question << "\n" << shell.output();
    shell.type("kill -KILL %1 2>/dev/null; exit\r");
    shell.finish();
    const std::string& output = shell.output();
    const std::string afterKill = output.substr(output.rfind("kill %1"));
    EXPECT_NE(afterKill.find("Terminated"), std::string::npos) << question << "\n" << output;
    EXPECT_EQ(afterKill.find("Stopped"), std::string::npos) << question << "\n" << output;
  }
}

}  // namespace
}  // namespace jotfeed
