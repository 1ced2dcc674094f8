// The console as the dialogue sees it. posix_console.cpp and windows_console.cpp serve a
// terminal, a console window or piped input; tests use ScriptedConsole. Every call throws
// RunFailure when output fails or input has ended.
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
  // An answer that names a file or folder: as readAnswer, with Tab completing names where the
  // console can do that.
  virtual std::string readPathAnswer() { return readAnswer(); }
  virtual std::string waitForKey() = 0;  // one key press, not echoed
  // True when the answers are typed where the questions show: standard input and output are
  // both a terminal or a console window.
  virtual bool answersAreTyped() const { return false; }
};

// True for an argument that asks for the usage text: "-h" and "--help", and on Windows also
// "/?" and "-?", as programs there take them.
bool asksForUsage(std::string_view argument);

// True for an argument that is an option rather than a file name: one that begins with "-",
// and on Windows also one that begins with "/".
bool isOption(std::string_view argument);

// True when standard error is a terminal or a console window.
bool errorsGoToScreen();

// True when the program was started in a console window of its own, which closes the moment
// the program ends (a double-click on Windows); never when input or output is redirected.
bool hasConsoleWindowOfItsOwn();

// Puts standard input, output and error into byte mode where the system would otherwise
// translate line ends; called first thing in main.
void prepareStandardStreams();

}  // namespace jotfeed
