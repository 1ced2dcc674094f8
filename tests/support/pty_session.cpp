/*
 * Forks a child onto a pseudo-terminal, types to it and gathers its output through the master
 * side, and finally collects its exit status. All reads append to one buffer, in which a search
 * position moves past each marker found, so markers must be awaited in the order they appear. The
 * parent keeps the slave side open as well, to read the terminal's settings from it.
 */
#include "support/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace jotfeed {

namespace {

// Each wait for output or a line mode starts its own deadline of this length.
constexpr auto kPatience = std::chrono::seconds(10);

// How long a program on the terminal may take to end, a whole conversion under wine included.
constexpr auto kEndPatience = std::chrono::seconds(120);

}  // namespace

PtySession::PtySession(const std::function<int()>& child) {
  if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return;
  }
  termios mode{};
  tcgetattr(slave_, &mode);
  mode.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  tcsetattr(slave_, TCSANOW, &mode);
  // Taken after ONLCR is cleared and before the fork, so a later difference from these settings
  // does not come from this setup.
  tcgetattr(slave_, &initial_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    if (login_tty(slave_) != 0) {
      _exit(126);
    }
    // _exit skips exit handlers and the flushing of stdio buffers copied by the fork, so `child`
    // must flush its own buffered output before returning.
    _exit(child());
  }
  if (child_ < 0) {
    ADD_FAILURE() << "fork failed";
  }
}

PtySession::~PtySession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) {
    close(master_);
  }
  if (slave_ >= 0) {
    close(slave_);
  }
}

void PtySession::type(std::string_view keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void PtySession::sendSignal(int signalNumber) {
  // The guard matters because kill with -1 would signal every process the test may signal.
  if (child_ > 0) {
    kill(child_, signalNumber);
  }
}

bool PtySession::waitForOutput(std::string_view marker) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // Searching the gathered text again from `looked_` also finds a marker split between two reads.
  while (output_.find(marker, looked_) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      char buffer[256];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) {
        output_.append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  // With "ab>cd>", a first wait for ">" leaves `looked_` at 3 and a second at 6.
  looked_ = output_.find(marker, looked_) + marker.size();
  return true;
}

bool PtySession::takeOutput(int waitMilliseconds) {
  pollfd ready = {master_, POLLIN, 0};
  if (poll(&ready, 1, waitMilliseconds) <= 0) {
    return false;
  }
  char buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) {
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool PtySession::waitForLineMode(bool lineMode) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (((settings().c_lflag & ICANON) != 0) != lineMode) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int PtySession::finish() {
  if (child_ <= 0) {
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kEndPatience;
  int status = 0;
  // A result of 0 means the child still runs; once it has ended, this call also reaps it.
  while (waitpid(child_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program on the terminal did not end";
      return -1;  // the destructor kills it
    }
    // What the child writes meanwhile is taken, so that it never waits for room to write.
    takeOutput(5);
  }
  // Output written just before the end may still be in the terminal, so it is drained before
  // returning.
  while (takeOutput(0)) {
  }
  // The process id may be reused after reaping, so it is forgotten here; the destructor then
  // signals nothing and another finish returns -1.
  child_ = -1;
  // A child ended by SIGTERM, signal 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

termios PtySession::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

bool isTerminalInLineModeWithEcho() {
  termios now{};
  tcgetattr(STDIN_FILENO, &now);
  return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
  // Line speeds take no part in the comparison.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace jotfeed
