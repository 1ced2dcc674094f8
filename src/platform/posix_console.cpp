#include "platform/posix_console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#include "base/run_errors.h"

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

// Input bytes read ahead of the caller; filled by read() on standard input.
std::string pendingInput;

// One read of standard input into pendingInput; false at its end or on an error.
bool readMoreInput() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    pendingInput.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// The next line of input without its LF and a CR right before it. A last line without LF is
// still a line; no line at all is a console failure.
std::string readInputLine() {
  std::size_t searched = 0;
  for (;;) {
    const std::size_t end = pendingInput.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = pendingInput.substr(0, end);
      pendingInput.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return line;
    }
    searched = pendingInput.size();
    if (!readMoreInput()) {
      if (pendingInput.empty()) {
        throw RunFailure("console input ended");
      }
      std::string line = std::move(pendingInput);
      pendingInput.clear();
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return line;
    }
  }
}

// The length of the first key in `typed`: an escape sequence (ESC "[" up to its final byte,
// ESC "O" and one byte, ESC and one byte), a character of several bytes (a lead byte and its
// continuation bytes), or one byte. A sequence cut short ends where the bytes end.
std::size_t firstKeyLength(std::string_view typed) {
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(typed[at]); };
  constexpr unsigned char kEscape = 0x1b;
  if (typed.size() < 2) {
    return typed.size();
  }
  const unsigned char first = byteAt(0);
  if (first == kEscape) {
    if (typed[1] == '[') {
      std::size_t end = 2;
      while (end < typed.size() && (byteAt(end) < 0x40 || byteAt(end) > 0x7e)) {
        ++end;
      }
      return std::min(end + 1, typed.size());
    }
    return std::min<std::size_t>(typed[1] == 'O' ? 3 : 2, typed.size());
  }
  if (first >= 0xc0 && first <= 0xf7) {
    const std::size_t most = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    std::size_t end = 1;
    while (end < most && end < typed.size() && (byteAt(end) & 0xc0) == 0x80) {
      ++end;
    }
    return end;
  }
  return 1;
}

// Takes the first key from the input read ahead.
std::string takePendingKey() {
  const std::size_t length = firstKeyLength(pendingInput);
  std::string key = pendingInput.substr(0, length);
  pendingInput.erase(0, length);
  return key;
}

// Key presses on a terminal: non-canonical, no echo, Enter arriving as CR. Everything that one
// read brings is kept, so that keys typed ahead answer the next questions.
void readTerminalKeys() {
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
  const bool got = readMoreInput();
  {
    const StopSignalsHeld held;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
  if (!got) {
    throw RunFailure("console input ended");
  }
}

// What the terminal shows for `text`: every control byte (below 32, and 127) as "?", so that
// no text from a dump or an answer can move the cursor, clear the screen or send the terminal
// a command.
std::string withControlBytesShown(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32 || value == 127) {
      byte = '?';
    }
  }
  return shown;
}

}  // namespace

// Standard streams carry bytes unchanged on POSIX.
void prepareStandardStreams() {}

PosixConsole::PosixConsole() : toTerminal_(isatty(STDOUT_FILENO) != 0) {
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
  std::string line = toTerminal_ ? withControlBytesShown(text) : std::string(text);
  line += "\r\n";
  writeAll(line);
}

void PosixConsole::printPrompt(std::string_view text) {
  writeAll(toTerminal_ ? withControlBytesShown(text) : std::string(text));
}

std::string PosixConsole::readAnswer() { return readInputLine(); }

std::string PosixConsole::waitForKey() {
  if (isatty(STDIN_FILENO)) {
    if (pendingInput.empty()) {
      readTerminalKeys();
    }
    return takePendingKey();
  }
  const std::string line = readInputLine();
  return line.empty() ? std::string("\r") : line.substr(0, 1);
}

}  // namespace jotfeed
