#include "platform/posix_console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#include "base/run_errors.h"
#include "platform/console_text.h"

namespace jotfeed {

namespace {

// The terminal settings to put back when a key wait is interrupted, stopped or ended by a
// signal, and the key mode to take back when it goes on. Only touched with async-signal-safe
// calls from the handlers.
struct termios savedTerminal;
struct termios keyTerminal;
volatile std::sig_atomic_t terminalChanged = 0;

void restoreTerminalAndDie(int signalNumber) {
  if (terminalChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void takeBackKeyMode(int) {
  const int savedErrno = errno;
  if (terminalChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &keyTerminal);
  }
  errno = savedErrno;
}

void installStopHandler();

// Ctrl-Z: the shell gets the terminal as it was before the key wait, the process stops for
// real, and key mode comes back when it goes on (also when the stop was refused, as for a
// process group without a shell).
void stopWithTerminalRestored(int) {
  const int savedErrno = errno;
  if (terminalChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  }
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  installStopHandler();
  takeBackKeyMode(SIGCONT);
  errno = savedErrno;
}

void installStopHandler() {
  struct sigaction action = {};
  action.sa_handler = stopWithTerminalRestored;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaction(SIGTSTP, &action, nullptr);
}

// Keeps the stop and continue handlers from running while the terminal changes hands.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

void writeAll(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw RunFailure("console output failed");
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// One read of standard input, appended to `pending`; false at its end or on an error.
bool readMoreInput(std::string& pending) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// Key presses on a terminal: non-canonical, no echo, Enter arriving as CR. Everything that one
// read brings is kept, so that keys typed ahead answer the next questions.
void readTerminalKeys(ConsoleInput& input) {
  {
    const StopSignalsHeld held;
    struct termios current;
    if (tcgetattr(STDIN_FILENO, &current) != 0) {
      throw RunFailure("cannot read the terminal settings");
    }
    savedTerminal = current;
    keyTerminal = current;
    keyTerminal.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyTerminal.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    keyTerminal.c_cc[VMIN] = 1;
    keyTerminal.c_cc[VTIME] = 0;
    terminalChanged = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keyTerminal) != 0) {
      terminalChanged = 0;
      throw RunFailure("cannot set the terminal to key mode");
    }
  }
  const bool got = input.readMore();
  {
    const StopSignalsHeld held;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
  if (!got) {
    throw RunFailure("console input ended");
  }
}

}  // namespace

bool asksForUsage(std::string_view argument) {
  return argument == "-h" || argument == "--help";
}

bool errorsGoToScreen() {
  return isatty(STDERR_FILENO) != 0;
}

// Standard streams carry bytes unchanged on POSIX.
void prepareStandardStreams() {}

PosixConsole::PosixConsole() : toTerminal_(isatty(STDOUT_FILENO) != 0), input_(readMoreInput) {
  // A closed reader must show as a failed write, not end the process.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = restoreTerminalAndDie;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  struct sigaction stop = {};
  if (sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler != SIG_IGN) {
    installStopHandler();
  }
  struct sigaction resume = {};
  resume.sa_handler = takeBackKeyMode;
  sigemptyset(&resume.sa_mask);
  sigaction(SIGCONT, &resume, nullptr);
}

PosixConsole::~PosixConsole() {
  if (terminalChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
}

void PosixConsole::printLine(std::string_view text) {
  writeAll(printedLine(text, toTerminal_));
}

void PosixConsole::printPrompt(std::string_view text) {
  writeAll(printedPrompt(text, toTerminal_));
}

std::string PosixConsole::readAnswer() {
  return input_.readLine();
}

std::string PosixConsole::waitForKey() {
  if (isatty(STDIN_FILENO)) {
    return input_.readKey([this] { readTerminalKeys(input_); });
  }
  return input_.readLineKey();
}

}  // namespace jotfeed
