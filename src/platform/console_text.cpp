#include "platform/console_text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_errors.h"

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
    if (typed[1] == '[') {
      std::size_t end = 2;
      while (end < typed.size() && (byteAt(end) < 0x40 || byteAt(end) > 0x7e)) {
        ++end;
      }
      return std::min(end + 1, typed.size());
    }
    return std::min<std::size_t>(typed[1] == 'O' ? 3 : 2, typed.size());
  }
  if (first >= 0xc0 && first <= 0xf7) {
    const std::size_t most = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    std::size_t end = 1;
    while (end < most && end < typed.size() && (byteAt(end) & 0xc0) == 0x80) {
      ++end;
    }
    return end;
  }
  return 1;
}

// The length of the well-formed UTF-8 sequence that `text` begins with (2 to 4 bytes, shortest
// form, no surrogate, at most U+10FFFF); 0 when it begins with none.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byteAt(0);
  std::size_t length = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    lowest = lead == 0xe0 ? 0xa0 : 0x80;
    highest = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    lowest = lead == 0xf0 ? 0x90 : 0x80;
    highest = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  if (text.size() < length || byteAt(1) < lowest || byteAt(1) > highest) {
    return 0;
  }
  for (std::size_t at = 2; at < length; ++at) {
    if ((byteAt(at) & 0xc0) != 0x80) {
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string withControlBytesShown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto value = static_cast<unsigned char>(text[at]);
    const std::size_t length = value < 0x80 ? 1 : utf8SequenceLength(text.substr(at));
    if (length == 0) {
      shown += value <= 0x9f ? '?' : text[at];  // a byte of no character: C1 when 0x80 to 0x9F
      ++at;
    } else if (length == 1) {
      shown += value < 32 || value == 127 ? '?' : text[at];
      ++at;
    } else {
      const bool isC1 = value == 0xc2 && static_cast<unsigned char>(text[at + 1]) <= 0x9f;
      shown += isC1 ? std::string("?") : std::string(text.substr(at, length));
      at += length;
    }
  }
  return shown;
}

std::string printedLine(std::string_view text, bool onScreen) {
  return printedPrompt(text, onScreen) + "\r\n";
}

std::string printedPrompt(std::string_view text, bool onScreen) {
  return onScreen ? withControlBytesShown(text) : std::string(text);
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
    if (!readMore_(pending_)) {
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
    if (!readMore_(pending_)) {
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
      waitForKeys();
    }
    if (enterBelongsToKey_) {
      dropEnterAfterKey();
      if (pending_.empty()) {
        continue;
      }
    }
    std::string key = takeKey();
    enterBelongsToKey_ = key != "\r" && key != "\n";
    return key;
  }
}

void ConsoleInput::passOverEnterAfterKey() {
  if (enterBelongsToKey_) {
    while (pending_.empty() && readMore_(pending_)) {
    }
    dropEnterAfterKey();
  }
}

void ConsoleInput::dropEnterAfterKey() {
  enterBelongsToKey_ = false;
  if (pending_.starts_with("\r\n")) {
    pending_.erase(0, 2);
  } else if (pending_.starts_with('\r') || pending_.starts_with('\n')) {
    pending_.erase(0, 1);
  }
}

std::string ConsoleInput::takeKey() {
  const std::size_t length = firstKeyLength(pending_);
  std::string key = pending_.substr(0, length);
  pending_.erase(0, length);
  return key;
}

}  // namespace jotfeed
