// The console on standard input and output of a Windows program. On a console window, answers
// are typed in the console's line mode and keys are read one at a time without echo; both
// arrive as UTF-8, and control bytes in the printed texts show as "?". Piped, every answer and
// every key is one line of input, taken as it is.
#pragma once

#include "platform/console.h"
#include "platform/console_text.h"

namespace jotfeed {

class WindowsConsole : public Console {
 public:
  WindowsConsole();
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void printLine(std::string_view text) override;
  void printPrompt(std::string_view text) override;
  std::string readAnswer() override;
  std::string waitForKey() override;
  bool answersAreTyped() const override;

 private:
  bool toConsole_ = false;  // standard output is a console: control bytes are shown as "?"
  ConsoleInput input_;
};

// Puts the console back as the program found it, for good: for the interruption handler
// (windows_interruption.cpp) right before it ends the process.
void restoreConsoleForGood();

}  // namespace jotfeed
