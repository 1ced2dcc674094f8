// The console on standard input and output of a Windows program. On a console window, answers
// are typed in the console's line mode and keys are read one at a time without echo; both
// arrive as UTF-8. Piped, every answer and every key is one line of input, taken as it is.
#pragma once

#include "platform/console.h"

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
};

}  // namespace jotfeed
