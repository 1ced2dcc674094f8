/*
 * Hands out prepared replies and records printed text, with both kinds of read drawing on one
 * queue. The replies themselves are not added to the transcript.
 */
#include "support/scripted_console.h"

#include "base/run_errors.h"

namespace jotfeed {

ScriptedConsole::ScriptedConsole(std::vector<std::string> replies)
    : replies_(replies.begin(), replies.end()) {}

void ScriptedConsole::printLine(std::string_view text) {
  transcript_ += text;
  transcript_ += "\r\n";
}

void ScriptedConsole::printPrompt(std::string_view text) {
  transcript_ += text;
}

std::string ScriptedConsole::readAnswer() {
  if (replies_.empty()) {
    throw RunFailure("scripted input ended");
  }
  // Moved out first, since pop_front destroys the element.
  std::string reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

std::string ScriptedConsole::waitForKey() {
  return readAnswer();
}

}  // namespace jotfeed
