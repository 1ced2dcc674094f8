// The console on standard input and output. On a terminal, answers are typed in the terminal's
// line mode and keys are read one at a time without echo; piped, every answer and every key is
// one line of input. On a terminal, control bytes in the printed texts show as "?".
#pragma once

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
  std::string waitForKey() override;

 private:
  bool toTerminal_;  // standard output is a terminal: control bytes are shown as "?"
  ConsoleInput input_;
};

}  // namespace jotfeed
