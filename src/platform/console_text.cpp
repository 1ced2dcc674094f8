#include "platform/console_text.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_errors.h"
#include "text/characters.h"

namespace jotfeed {

namespace {

std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

std::size_t firstKeyLength(std::string_view typed) {
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(typed[at]); };
  constexpr unsigned char kEscape = 0x1b;
  if (typed.size() < 2) {
    return typed.size();
  }
  const unsigned char first = byteAt(0);
  if (first == kEscape) {
    if (typed[1] == '[' || typed[1] == 'O') {
      // Parameter and intermediate bytes up to the final byte: "ESC O 2 Q" (a function key
      // with Shift) is one key as much as "ESC [ 1 ; 2 Q".
      std::size_t end = 2;
      while (end < typed.size() && byteAt(end) >= 0x20 && byteAt(end) < 0x40) {
        ++end;
      }
      const bool hasFinalByte = end < typed.size() && byteAt(end) <= 0x7e && byteAt(end) >= 0x40;
      return hasFinalByte ? end + 1 : end;
    }
    return 2;
  }
  if (first >= 0x80) {
    // A character of several bytes is one key, also while the rest of it is still on its way.
    const TextCharacter character = readCharacter(typed, 0);
    return character.isUtf8 || !isCutShortSequence(typed) ? character.length : typed.size();
  }
  return 1;
}

}  // namespace

std::string withControlBytesShown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const TextCharacter character = readCharacter(text, at);
    // C1 controls: as a sequence, and as a byte 0x80 to 0x9F of no sequence, which a terminal
    // reading Latin-1 or UTF-8 alike may take for one.
    const bool isC1 = character.isUtf8 ? character.code >= 0x80 && character.code <= 0x9F
                                       : static_cast<unsigned char>(text[at]) <= 0x9F;
    if (character.code < 32 || character.code == 127 || isC1) {
      shown += '?';
    } else {
      shown.append(text, at, character.length);
    }
    at += character.length;
  }
  return shown;
}

std::string printedLine(std::string_view text, bool onScreen) {
  return printedPrompt(text, onScreen) + "\r\n";
}

std::string printedPrompt(std::string_view text, bool onScreen) {
  return onScreen ? withControlBytesShown(text) : std::string(text);
}

namespace {

// How soon after a key an Enter must come to belong to it: a second covers a hurried "y",
// Enter; whoever pauses longer means the Enter as an answer of its own.
constexpr std::chrono::seconds kEnterWithKey{1};
// Input that a wait brings sooner than this was typed before the wait began: nobody answers
// a question that fast.
constexpr std::chrono::milliseconds kTypedBeforeTheWait{100};

}  // namespace

bool ConsoleInput::readMore() {
  const Clock::time_point began = now_();
  if (!readMore_(pending_)) {
    return false;
  }
  lastWaitBegan_ = began;
  lastArrival_ = now_();
  return true;
}

std::string ConsoleInput::readLine() {
  passOverEnterAfterKey();
  std::size_t searched = 0;
  for (;;) {
    const std::size_t end = pending_.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return withoutCarriageReturn(std::move(line));
    }
    searched = pending_.size();
    if (!readMore()) {
      if (pending_.empty()) {
        throw RunFailure("console input ended");
      }
      std::string line = std::move(pending_);
      pending_.clear();
      return withoutCarriageReturn(std::move(line));
    }
  }
}

std::optional<char> ConsoleInput::readByte() {
  passOverEnterAfterKey();
  while (pending_.empty()) {
    if (!readMore()) {
      return std::nullopt;
    }
  }
  const char byte = pending_.front();
  pending_.erase(0, 1);
  return byte;
}

std::string ConsoleInput::readLineKey() {
  const std::string line = readLine();
  return line.empty() ? std::string("\r") : line.substr(0, 1);
}

std::string ConsoleInput::readKey(const std::function<void()>& waitForKeys) {
  for (;;) {
    if (pending_.empty()) {
      const Clock::time_point began = now_();
      waitForKeys();
      lastWaitBegan_ = began;
      lastArrival_ = now_();
    }
    if (enterBelongsToKey_) {
      dropEnterAfterKey(false);
      if (pending_.empty()) {
        continue;
      }
    }
    std::string key = takeKey();
    enterBelongsToKey_ = key != "\r" && key != "\n";
    keyArrival_ = lastArrival_;
    if (enterBelongsToKey_ && !pending_.empty()) {
      dropEnterAfterKey(true);  // typed before the key was read
    }
    return key;
  }
}

void ConsoleInput::passOverEnterAfterKey() {
  if (enterBelongsToKey_) {
    while (pending_.empty() && readMore()) {
    }
    dropEnterAfterKey(false);
  }
}

void ConsoleInput::dropEnterAfterKey(bool atOnce) {
  enterBelongsToKey_ = false;
  if (!atOnce && lastArrival_ - keyArrival_ > kEnterWithKey &&
      lastArrival_ - lastWaitBegan_ >= kTypedBeforeTheWait) {
    return;
  }
  if (pending_.starts_with("\r\n")) {
    pending_.erase(0, 2);
  } else if (pending_.starts_with('\r') || pending_.starts_with('\n')) {
    pending_.erase(0, 1);
  }
}

bool ConsoleInput::endsInsideEscapeSequence() const {
  const std::size_t start = pending_.rfind('\x1b');
  if (start == std::string::npos) {
    return false;
  }
  const std::string_view tail = std::string_view(pending_).substr(start);
  if (tail.size() == 1) {
    return true;
  }
  if (tail[1] != '[' && tail[1] != 'O') {
    return false;
  }
  for (const char byte : tail.substr(2)) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value >= 0x40) {
      return false;
    }
  }
  return true;
}

std::string ConsoleInput::takeKey() {
  const std::size_t length = firstKeyLength(pending_);
  std::string key = pending_.substr(0, length);
  pending_.erase(0, length);
  return key;
}

}  // namespace jotfeed
