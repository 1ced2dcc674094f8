// A console with replies given in advance and a transcript of everything printed, in the bytes
// the real console would write (CR LF after each line).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace jotfeed {

class ScriptedConsole : public Console {
 public:
  // Each reply answers one readAnswer or waitForKey call, in order. When they run out, the
  // next read throws RunFailure, as the real console does at the end of its input.
  explicit ScriptedConsole(std::vector<std::string> replies = {});

  void printLine(std::string_view text) override;
  void printPrompt(std::string_view text) override;
  std::string readAnswer() override;
  std::string waitForKey() override;
  bool answersAreTyped() const override { return typed_; }

  // From now on the replies count as typed at a terminal.
  void typeReplies() { typed_ = true; }

  const std::string& transcript() const { return transcript_; }
  bool allRepliesUsed() const { return replies_.empty(); }

 private:
  std::deque<std::string> replies_;
  std::string transcript_;
  bool typed_ = false;
};

}  // namespace jotfeed
