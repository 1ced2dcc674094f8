// The console as the dialogue sees it. posix_console.cpp serves a terminal or piped input;
// tests use ScriptedConsole. Every call throws RunFailure when output fails or input has ended.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

class Console {
 public:
  virtual ~Console() = default;
  virtual void printLine(std::string_view text) = 0;    // text, then CR LF
  virtual void printPrompt(std::string_view text) = 0;  // no line end; flushed before any read
  virtual std::string readAnswer() = 0;                 // one line, without its line end
  virtual std::string waitForKey() = 0;                 // one key press, not echoed
};

}  // namespace jotfeed
