// The real console, driven through a small probe program: once with piped input, once on a
// pseudo-terminal as a user at a keyboard would drive it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// The sanitizers slow the probe down many times: fewer runs of the signal stress test still
// meet every point of the line editor.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSignalRuns = 12;
#else
constexpr int kSignalRuns = 40;
#endif

struct ProbeRun {
  std::string output;
  int status = -1;
};

[[noreturn]] void execProbe(const std::vector<std::string>& calls) {
  std::vector<std::string> copies = calls;
  std::string program = CONSOLE_PROBE_BINARY;
  std::vector<char*> argv = {program.data()};
  for (std::string& call : copies) {
    argv.push_back(call.data());
  }
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Runs the probe with `input` as a file on its standard input.
ProbeRun runProbePiped(const std::string& input, const std::vector<std::string>& calls) {
  writeFile("input.txt", input);
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("input.txt", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    close(in);
    execProbe(calls);
  }
  close(out[1]);
  ProbeRun run;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(PipedConsole, EveryAnswerAndEveryKeyIsOneLine) {
  TempDir dir;
  struct Case {
    std::string input;
    std::vector<std::string> calls;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"hello world\r\nyes\n\nlast",
       {"answer", "key", "key", "answer"},
       "A?A=68656c6c6f20776f726c64\r\nK?K=79\r\nK?K=0d\r\nA?A=6c617374\r\n",
       0},
      {"a\rb\n\r\n", {"answer", "key"}, "A?A=610d62\r\nK?K=0d\r\n", 0},
      {"one\n", {"answer", "answer"}, "A?A=6f6e65\r\nA?FAIL\r\n", 2},
      {"", {"key"}, "K?FAIL\r\n", 2},
      {"", {"answer"}, "A?FAIL\r\n", 2},
      // Printed texts reach a file or a pipe byte for byte, control bytes included.
      {"", {"line=1b5b324a07", "prompt=0d7f09"}, "\x1b[2J\a\r\n\r\x7f\t", 0},
  };
  for (const Case& c : cases) {
    const ProbeRun run = runProbePiped(c.input, c.calls);
    EXPECT_EQ(run.output, c.output) << "input \"" << c.input << '"';
    EXPECT_EQ(run.status, c.status) << "input \"" << c.input << '"';
  }
}

// A small shell on the terminal: runs the probe as a job in the foreground and, when the job
// stops, takes the terminal back (setting its own terminal settings again when
// `resetsTerminal`, as interactive shells do), prints "[stopped]" and waits for a line ("fg")
// before it lets the job go on. Ends with the probe's status.
[[noreturn]] void runProbeAsJob(const std::vector<std::string>& calls, bool resetsTerminal) {
  termios shellSettings{};
  tcgetattr(STDIN_FILENO, &shellSettings);
  signal(SIGTTOU, SIG_IGN);  // a shell in the background may still set the terminal
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    execProbe(calls);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) {
      _exit(125);
    }
    if (!WIFSTOPPED(status)) {
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    if (resetsTerminal) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &shellSettings);
    }
    constexpr std::string_view kStopped = "[stopped]\r\n";
    if (write(STDOUT_FILENO, kStopped.data(), kStopped.size()) < 0) {
      _exit(125);
    }
    char typed = 0;
    while (read(STDIN_FILENO, &typed, 1) == 1 && typed != '\n' && typed != '\r') {
    }
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
  }
}

enum class Start { Probe, ProbeAsJob, ProbeAsJobOfResettingShell };

// The probe making `calls` on a fresh pseudo-terminal, as its controlling terminal, alone or as
// a job of a small shell.
class Terminal : public PtySession {
 public:
  explicit Terminal(const std::vector<std::string>& calls, Start start = Start::Probe)
      : PtySession([&]() -> int {
          if (start != Start::Probe) {
            runProbeAsJob(calls, start == Start::ProbeAsJobOfResettingShell);
          }
          execProbe(calls);
        }) {}
};

TEST(TerminalConsole, KeyIsTakenAtOnceWithoutEchoAndAnswersUseLineEditing) {
  Terminal terminal({"key", "key", "key", "answer"});
  struct Key {
    std::string typed, result;
  };
  const Key keys[] = {{"\r", "K=0d"}, {"y", "K=79"}, {"\x1b[A", "K=1b5b41"}};
  for (const Key& key : keys) {
    ASSERT_TRUE(terminal.waitForOutput("K?"));
    ASSERT_TRUE(terminal.waitForLineMode(false));
    terminal.type(key.typed);
    // Nothing is echoed: the result follows the prompt directly, and no Enter was needed.
    ASSERT_TRUE(terminal.waitForOutput(key.result)) << terminal.output();
    EXPECT_NE(terminal.output().find("K?" + key.result), std::string::npos) << terminal.output();
  }
  // The line editor prints its prompt a moment before it takes the terminal out of line mode.
  ASSERT_TRUE(terminal.waitForOutput("A?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type(
      "abx\x7f"
      "c\r");
  ASSERT_TRUE(terminal.waitForOutput("A=616263")) << terminal.output();
  EXPECT_NE(terminal.output().find("A?abx"), std::string::npos) << "typing is echoed";
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalConsole, KeysTypedAheadAnswerOneQuestionEach) {
  Terminal terminal({"key", "key", "key", "key", "key", "key", "key"});
  ASSERT_TRUE(terminal.waitForOutput("K?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type(
      "yy\x1b[A\xc3\xa9\x1bOP\x1bO2Q"
      "n");
  for (const std::string_view result :
       {"K=79", "K=79", "K=1b5b41", "K=c3a9", "K=1b4f50", "K=1b4f3251", "K=6e"}) {
    ASSERT_TRUE(terminal.waitForOutput(result)) << terminal.output();
  }
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

// A key whose bytes come in two reads, as over a slow connection, is still one key.
TEST(TerminalConsole, AKeySentInTwoPartsIsOneKey) {
  Terminal terminal({"key", "key", "key"});
  ASSERT_TRUE(terminal.waitForOutput("K?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  for (const std::string_view part : {"\x1b[1;", "2P", "\x1bO", "2Qy"}) {
    terminal.type(part);
    usleep(20000);
  }
  for (const std::string_view result : {"K=1b5b313b3250", "K=1b4f3251", "K=79"}) {
    ASSERT_TRUE(terminal.waitForOutput(result)) << terminal.output();
  }
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

// The keys a terminal sends for the cursor keys, Home, End, Delete and Backspace edit the line,
// and no escape sequence ends up in the answer; characters beyond ASCII keep their bytes.
TEST(TerminalConsole, AnswersAreEditedAsInAShell) {
  const std::string left = "\x1b[D";
  struct Case {
    std::string typed, answer;
  };
  const Case cases[] = {
      {"acd" + left + left + "b\r", "61626364"},
      {"bc\x1b[Ha\x1b[Fd\r", "61626364"},
      {"bc\x1bOHa\x1bOFd\r", "61626364"},
      {"bc\x1b[1~a\x1b[4~d\r", "61626364"},
      {"abxcd" + left + left + left + "\x1b[3~\r", "61626364"},
      {"abxcd" + left + left + "\x7f\r", "61626364"},
      {"ab\x1b[A\x1b[15~\x1b[C\x1bOP\x1b[1;5Dc\r", "616263"},
      {"ab\x1b[7~c\x1b[8~\x1bOD\x1bOCd\r", "63616264"},
      // Keys with Shift or Ctrl, in the form with "O" as in the one with "[".
      {"ab\x1bO2Qc\x1bO5D\x1b[1;2Q\r", "616263"},
      {"Jos\xc3\xa9" + left + "x\r", "4a6f7378c3a9"},
  };
  for (const Case& c : cases) {
    Terminal terminal({"answer"});
    ASSERT_TRUE(terminal.waitForOutput("A?"));
    ASSERT_TRUE(terminal.waitForLineMode(false));
    terminal.type(c.typed);
    EXPECT_TRUE(terminal.waitForOutput("A=" + c.answer + "\r\n")) << terminal.output();
    EXPECT_EQ(terminal.finish(), 0);
    EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  }
}

// Tab completes a file or folder name in a path answer, blanks included, and nothing else.
TEST(TerminalConsole, TabCompletesNamesInPathAnswersOnly) {
  TempDir dir;
  makeDirs("My Pictures/2008");
  makeDirs("feeds");
  writeFile("diary.txt", "");
  struct Case {
    std::string call, typed, result;
  };
  // A folder completes with its "/", so that the next Tab goes on inside it; a name that is
  // not UTF-8 keeps its bytes.
  writeFile("caf\xe9.txt", "");
  const Case cases[] = {
      {"path", "My\t\r", "P=4d792050696374757265732f"},                        // My Pictures/
      {"path", "My\t\t\r", "P=4d792050696374757265732f323030382f"},            // .../2008/
      {"path", "My Pictures/2\t\r", "P=4d792050696374757265732f323030382f"},   // .../2008/
      {"path", "di\t\r", "P=64696172792e747874"},                              // diary.txt
      {"path", "caf\t\r", "P=636166e92e747874"},                               // caf\xe9.txt
      {"path", "caf\t\x1b[D\x1b[D\x1b[D\x1b[D\x1b[3~\r", "P=636166e9747874"},  // caf\xe9txt
      {"answer", "fe\t\r", "A=666509"},
  };
  for (const Case& c : cases) {
    Terminal terminal({c.call});
    ASSERT_TRUE(terminal.waitForOutput(c.call == "path" ? "P?" : "A?"));
    ASSERT_TRUE(terminal.waitForLineMode(false));
    terminal.type(c.typed);
    EXPECT_TRUE(terminal.waitForOutput(c.result + "\r\n")) << terminal.output();
    EXPECT_EQ(terminal.finish(), 0);
  }
}

// A second Tab lists the names that fit; a name can hold any byte but "/" and 0, and those
// that would command the terminal show as "?" there.
TEST(TerminalConsole, TabListsNamesWithTheirControlBytesShown) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/a\x1b]0;owned\x07", "");
  writeFile("pics/a\x1b[2J", "");
  writeFile(
      "pics/a\xc2\x9b"
      "2J",
      "");
  makeDirs(
      "pics/a\x9b"
      "3J");
  Terminal terminal({"path"});
  ASSERT_TRUE(terminal.waitForOutput("P?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type("pics/a\t\t");
  ASSERT_TRUE(terminal.waitForOutput("a?3J/")) << terminal.output();
  terminal.type("\x15\r");  // Ctrl-U: the line is emptied
  ASSERT_TRUE(terminal.waitForOutput("P=\r\n")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 0);
  const std::string& shown = terminal.output();
  for (const std::string_view listed : {"a?]0;owned?", "a?[2J", "a?2J", "a?3J/"}) {
    EXPECT_NE(shown.find(listed), std::string::npos) << listed << " in " << shown;
  }
  for (const std::string_view command : {"\x1b]", "\x1b[2J", "\xc2\x9b", "\x9b"}) {
    EXPECT_EQ(shown.find(command), std::string::npos) << shown;
  }
}

// Keys typed ahead in key mode, and an Enter after a key, reach the line editor as typed.
TEST(TerminalConsole, WhatKeysLeaveIsEditedAsTheNextAnswer) {
  Terminal terminal({"key", "answer", "key"});
  ASSERT_TRUE(terminal.waitForOutput("K?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type("y\rfed\x1b[Dd\ry");
  for (const std::string_view result : {"K=79", "A=66656464", "K=79"}) {
    ASSERT_TRUE(terminal.waitForOutput(result)) << terminal.output();
  }
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalConsole, ControlBytesInPrintedTextsShowAsQuestionMarks) {
  // A title that would set the window title and ring the bell, a date that would clear the
  // screen, and a prompt with CR, DEL and a tab; letters beyond ASCII stay as they are.
  Terminal terminal({"line=541b5d303b6f776e656407c3a9", "line=1b5b324a1b63",
                     "line=41c29b324a9b334ac2a0", "prompt=0d7f0941", "answer"});
  ASSERT_TRUE(terminal.waitForOutput("???A"));
  terminal.type("x\r");
  EXPECT_EQ(terminal.finish(), 0);
  const std::string& shown = terminal.output();
  EXPECT_NE(shown.find("T?]0;owned?\xc3\xa9\r"), std::string::npos) << shown;
  EXPECT_NE(shown.find("?[2J?c\r"), std::string::npos) << shown;
  // C1 controls (CSI here), in UTF-8 or as a lone byte; a no-break space stays.
  EXPECT_NE(shown.find("A?2J?3J\xc2\xa0\r"), std::string::npos) << shown;
  for (const char control : {'\x1b', '\x07', '\x7f', '\t', '\x9b'}) {
    EXPECT_EQ(shown.find(control), std::string::npos) << static_cast<int>(control);
  }
}

TEST(TerminalConsole, StopAndGoOnDuringAKeyWait) {
  // Ctrl-Z gives the shell its terminal back in line mode; after "fg" the key wait goes on
  // in key mode, whether or not the shell set its own settings meanwhile.
  for (const Start start : {Start::ProbeAsJob, Start::ProbeAsJobOfResettingShell}) {
    const bool resetting = start == Start::ProbeAsJobOfResettingShell;
    Terminal terminal({"key", "key"}, start);
    ASSERT_TRUE(terminal.waitForOutput("K?"));
    ASSERT_TRUE(terminal.waitForLineMode(false));
    terminal.type("\x1a");  // Ctrl-Z: the terminal sends SIGTSTP
    ASSERT_TRUE(terminal.waitForOutput("[stopped]")) << terminal.output();
    EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()))
        << "stopped, resetting shell: " << resetting;
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.waitForLineMode(false)) << "resetting shell: " << resetting;
    terminal.type("y");
    ASSERT_TRUE(terminal.waitForOutput("K=79")) << terminal.output();
    ASSERT_TRUE(terminal.waitForOutput("K?"));
    terminal.type("n");
    ASSERT_TRUE(terminal.waitForOutput("K=6e")) << terminal.output();
    EXPECT_EQ(terminal.finish(), 0);
    EXPECT_EQ(terminal.output().find("yK=79"), std::string::npos) << "the key is echoed";
    EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  }
}

TEST(TerminalConsole, StopAndGoOnWhileAnAnswerIsEdited) {
  // The shell gets its terminal back as it was; after "fg" the line editor has it again, with
  // what was typed before.
  Terminal terminal({"answer"}, Start::ProbeAsJobOfResettingShell);
  ASSERT_TRUE(terminal.waitForOutput("A?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type("ab");
  ASSERT_TRUE(terminal.waitForOutput("ab"));
  terminal.type("\x1a");  // Ctrl-Z: the terminal sends SIGTSTP
  ASSERT_TRUE(terminal.waitForOutput("[stopped]")) << terminal.output();
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  terminal.type("fg\r");
  ASSERT_TRUE(terminal.waitForLineMode(false));
  terminal.type("c\r");
  ASSERT_TRUE(terminal.waitForOutput("A=616263")) << terminal.output();
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalConsole, InterruptDuringAKeyWaitRestoresTheTerminal) {
  Terminal terminal({"key"});
  ASSERT_TRUE(terminal.waitForOutput("K?"));
  ASSERT_TRUE(terminal.waitForLineMode(false));
  EXPECT_FALSE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
  terminal.type("\x03");  // Ctrl-C: the terminal sends SIGINT
  EXPECT_EQ(terminal.finish(), 128 + SIGINT);
  EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalConsole, InterruptDuringATextQuestionLeavesTheTerminalAsItWas) {
  // Straight at the question, and after a key wait has switched the terminal and back.
  const std::vector<std::vector<std::string>> runs = {{"answer"}, {"key", "answer"}};
  for (const std::vector<std::string>& calls : runs) {
    Terminal terminal(calls);
    ASSERT_NE(terminal.initialSettings().c_lflag & ISIG, 0u);
    if (calls.front() == "key") {
      ASSERT_TRUE(terminal.waitForOutput("K?"));
      ASSERT_TRUE(terminal.waitForLineMode(false));
      terminal.type("y");
      ASSERT_TRUE(terminal.waitForOutput("K=79"));
    }
    ASSERT_TRUE(terminal.waitForOutput("A?"));
    terminal.type("half an answ\x03");  // Ctrl-C while typing: the terminal sends SIGINT
    EXPECT_EQ(terminal.finish(), 128 + SIGINT) << calls.size() << " calls";
    EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings()))
        << calls.size() << " calls";
  }
}

// Answers typed as fast as the line editor takes them, so that it sets and resets the terminal
// all the time, and an ending signal at a random moment among them: at whatever point of the
// editor it comes, the terminal is left as the probe found it.
TEST(TerminalConsole, ASignalAnywhereInTheLineEditorLeavesTheTerminalAsItWas) {
  constexpr int kAnswers = 300;
  // One answer more than typed: the probe waits for it when the signal comes late.
  const std::vector<std::string> calls(kAnswers + 1, "answer");
  std::string typed;
  for (int i = 0; i < kAnswers; ++i) {
    typed += "ab\x1b[D\x7f\r";  // Left and Backspace: each answer is edited, and is "b"
  }
  std::mt19937 random(20261218);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int run = 0; run < kSignalRuns; ++run) {
    const int signalNumber = signals[run % 3];
    const int answered = std::uniform_int_distribution<int>(0, kAnswers / 3)(random);
    const int delay = std::uniform_int_distribution<int>(0, 3000)(random);
    const std::string what = "signal " + std::to_string(signalNumber) + " after " +
                             std::to_string(answered) + " answers and " + std::to_string(delay) +
                             " us";
    Terminal terminal(calls);
    ASSERT_TRUE(terminal.waitForOutput("A?"));
    ASSERT_TRUE(terminal.waitForLineMode(false));
    terminal.type(typed);
    for (int i = 0; i < answered; ++i) {
      ASSERT_TRUE(terminal.waitForOutput("A=62\r\n")) << what << terminal.output();
    }
    usleep(static_cast<useconds_t>(delay));
    terminal.sendSignal(signalNumber);
    EXPECT_EQ(terminal.finish(), 128 + signalNumber) << what;
    EXPECT_TRUE(sameTerminalSettings(terminal.settings(), terminal.initialSettings())) << what;
  }
}

}  // namespace
}  // namespace jotfeed
