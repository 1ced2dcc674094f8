// A child process on a fresh pseudo-terminal, driven from the test as a user at a keyboard
// would drive it: the test types on the master side and reads what the child writes. POSIX
// only.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>

namespace jotfeed {

class PtySession {
 public:
  // Runs `child` in a new process whose controlling terminal, standard input, output and error
  // are the slave side; the process exits with what `child` returns. The terminal passes the
  // child's bytes through as written (no LF to CR LF translation), so the test sees the line
  // ends the child wrote. A failure to start is reported to GoogleTest.
  explicit PtySession(const std::function<int()>& child);
  ~PtySession();  // kills the child when it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return child_ > 0; }

  // Writes `keys` to the terminal as typed.
  void type(std::string_view keys);

  // Sends the signal to the child, as kill does.
  void sendSignal(int signalNumber);

  // Reads the child's output until `marker` shows after the last marker found; false when it
  // does not show within ten seconds.
  bool waitForOutput(std::string_view marker);

  // Waits until the terminal is in (true) or out of (false) its line mode, so that typed keys
  // meet the mode the child set for them; false when that does not happen within ten seconds.
  bool waitForLineMode(bool lineMode);

  // Waits for the child to end, taking what it writes meanwhile; its exit status, or 128 + the
  // signal that ended it. A child that does not end within two minutes is a failure (-1).
  int finish();

  // The terminal's settings now, and as they were before the child started.
  termios settings() const;
  const termios& initialSettings() const { return initial_; }

  // Everything the child wrote so far, as far as it was read.
  const std::string& output() const { return output_; }

 private:
  // Reads what the child wrote, waiting up to `waitMilliseconds` for it; false when nothing
  // came.
  bool takeOutput(int waitMilliseconds);

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  termios initial_{};
  std::string output_;
  std::size_t looked_ = 0;
};

// True when both settings give the terminal the same modes and control characters.
bool sameTerminalSettings(const termios& a, const termios& b);

// For the child: true when the terminal on its standard input is in line mode with echo.
bool isTerminalInLineModeWithEcho();

}  // namespace jotfeed
