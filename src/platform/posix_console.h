// The console on standard input and output. On a terminal, answers are typed with a line editor
// (cursor keys, Home, End, Backspace, Delete; Tab completes file names in path answers) and keys
// are read one at a time without echo; piped, every answer and every key is one line of input,
// read as it is. On a terminal, control bytes in the printed texts show as "?".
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
  std::string readPathAnswer() override;
  std::string waitForKey() override;

 private:
  std::string readLine(bool completesNames);
  // The prompt printed since the last line, which the line editor has not printed yet.
  std::string takeHeldPrompt();

  bool toTerminal_;  // standard output is a terminal: control bytes are shown as "?"
  bool edits_;       // standard input and output are terminals: answers are edited
  std::string heldPrompt_;
  ConsoleInput input_;
};

}  // namespace jotfeed
