// A yes/no question on a real terminal: the question is asked in a child process whose
// terminal is a fresh pseudo-terminal, and the test types on it.
#include <string>

#include <gtest/gtest.h>

#include "driver/settings_dialog.h"
#include "platform/posix_console.h"
#include "support/pty_session.h"

namespace jotfeed {
namespace {

constexpr std::string_view kPrompt = "  Include **BLIST1**? ";

// The child: asks the question on its terminal. Exit status 0 when the answer is `expected`
// and the terminal is back in line mode with echo afterwards.
int answerOnTerminal(bool expected) {
  try {
    PosixConsole console;
    const bool answer = askSwitch(console, kPrompt, "y", true);
    return answer == expected && isTerminalInLineModeWithEcho() ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

TEST(AskSwitchOnATerminal, OneKeyWithoutEnterAnswersAndIsNotEchoed) {
  struct Case {
    std::string typed, echo;
    bool answer;
  };
  const Case cases[] = {{"y", "Yes", true}, {"Y", "Yes", true}, {"\r", "No", false}};
  for (const Case& c : cases) {
    PtySession terminal([&] { return answerOnTerminal(c.answer); });
    ASSERT_TRUE(terminal.started());
    EXPECT_TRUE(terminal.waitForOutput(kPrompt)) << terminal.output();
    const bool keyMode = terminal.waitForLineMode(false);
    EXPECT_TRUE(keyMode);
    if (!keyMode) {
      continue;  // the session kills the child
    }
    terminal.type(c.typed);
    EXPECT_TRUE(terminal.waitForOutput("\r\n")) << terminal.output();
    EXPECT_EQ(terminal.finish(), 0) << "typed \"" << c.typed << '"';
    EXPECT_EQ(terminal.output(), std::string(kPrompt) + c.echo + "\r\n")
        << "typed \"" << c.typed << '"';
  }
}

}  // namespace
}  // namespace jotfeed
