// The console on standard input and output. On a terminal, answers are typed with a line editor
// (cursor keys, Home, End, Backspace, Delete; Tab completes file names in path answers) and keys
// are read one at a time without echo; piped, every answer and every key is one line of input,
// read as it is. On a terminal, control bytes in the printed texts show as "?".
#pragma once

#include <functional>

#include "platform/console.h"
#include "platform/console_text.h"

namespace jotfeed {

class PosixConsole : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void printLine(std::string_view text) override;
  void printPrompt(std::string_view text) override;
  std::string readAnswer() override;
  std::string readPathAnswer() override;
  std::string waitForKey() override;
  bool answersAreTyped() const override { return edits_; }

 private:
  std::string readLine(bool completesNames);
  // The prompt printed since the last line, which the line editor has not printed yet.
  std::string takeHeldPrompt();

  bool toTerminal_;  // standard output is a terminal: control bytes are shown as "?"
  bool edits_;       // standard input and output are terminals: answers are edited
  std::string heldPrompt_;
  ConsoleInput input_;
};

// The terminal as the interruption watcher (posix_interruption.cpp) hands it over when a
// signal ends, stops or continues the process: a key wait or an edited answer under way has
// changed it, and these put back what the console found, or take its mode back.

// Puts the terminal back for good: the console changes it no more.
void restoreTerminalForGood();
// The same from a signal handler, for a process that has no watcher; async-signal-safe.
void restoreTerminalInSignalHandler();
// Runs `stop`, which stops the process until it is continued, with the terminal as the
// console found it, and then takes the mode in use back.
void stopWithTerminalRestored(const std::function<void()>& stop);
// Takes the mode in use back, after the shell had the terminal meanwhile.
void takeBackTerminalMode();

}  // namespace jotfeed
