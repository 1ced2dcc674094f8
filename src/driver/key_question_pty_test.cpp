// A yes/no question on a real terminal: the program runs in a child process whose standard
// input and output are the slave side of a pseudo-terminal, and the test types on the master.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "driver/settings_dialog.h"
#include "platform/posix_console.h"

namespace jotfeed {
namespace {

constexpr std::string_view kPrompt = "  Include **BLIST1**? ";
constexpr auto kPatience = std::chrono::seconds(10);

// The child: asks the question on its terminal. Exit status 0 when the answer is `expected`
// and the terminal is back in line mode with echo afterwards.
[[noreturn]] void answerOnTerminal(const std::string& slaveName, int master, bool expected) {
  setsid();
  const int slave = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
  if (slave < 0) {
    _exit(3);
  }
  // Without this the terminal would turn every LF into CR LF, hiding what the program wrote.
  struct termios mode;
  tcgetattr(slave, &mode);
  mode.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  tcsetattr(slave, TCSANOW, &mode);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  close(slave);
  close(master);
  int status = 2;
  try {
    PosixConsole console;
    const bool answer = askSwitch(console, kPrompt, "y", true);
    struct termios after;
    tcgetattr(STDIN_FILENO, &after);
    const bool restored = (after.c_lflag & ICANON) != 0 && (after.c_lflag & ECHO) != 0;
    status = answer == expected && restored ? 0 : 1;
  } catch (...) {
    status = 2;
  }
  _exit(status);
}

// Reads the master side into `output` until it holds `wanted`, the child hangs up or the
// patience runs out.
void readUntil(int master, std::string& output, std::string_view wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (output.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting = {master, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) {
      continue;
    }
    char buffer[256];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) {
      return;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
}

// True once the child's terminal has left line mode, that is, the key wait has begun. The
// master side reports the settings of the slave side.
bool waitForKeyMode(int master) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    struct termios mode;
    if (tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(AskSwitchOnATerminal, OneKeyWithoutEnterAnswersAndIsNotEchoed) {
  struct Case {
    std::string typed, echo;
    bool answer;
  };
  const Case cases[] = {{"y", "Yes", true}, {"Y", "Yes", true}, {"\r", "No", false}};
  for (const Case& c : cases) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slaveName = ptsname(master);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      answerOnTerminal(slaveName, master, c.answer);
    }
    std::string output;
    readUntil(master, output, kPrompt);
    const bool keyMode = waitForKeyMode(master);
    EXPECT_TRUE(keyMode);
    if (keyMode) {
      EXPECT_EQ(write(master, c.typed.data(), c.typed.size()),
                static_cast<ssize_t>(c.typed.size()));
    }
    readUntil(master, output, "\r\n");
    if (!keyMode) {
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_EQ(output, std::string(kPrompt) + c.echo + "\r\n") << "typed \"" << c.typed << '"';
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "typed \"" << c.typed << '"';
  }
}

}  // namespace
}  // namespace jotfeed
