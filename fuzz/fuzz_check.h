// What every fuzz target uses to report a broken rule: an abort, which libFuzzer records as a
// crash together with the input that caused it. Also how targets cut their input into lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "support/literal_characters.h"

namespace jotfeed {

inline void requireThat(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Well-formed UTF-8 without control bytes, C1 controls, U+FFFE and U+FFFF, as a feed text must be.
inline bool isFeedText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 32 || byte == 127) {
      return false;
    }
    if (byte < 128) {
      ++at;
      continue;
    }
    const literal::Utf8Character sequence = literal::utf8CharacterAt(text.substr(at));
    if (sequence.length == 0 || literal::isLeftOutOfFeeds(sequence.code)) {
      return false;
    }
    at += sequence.length;
  }
  return true;
}

// Takes the text up to the next line feed (or the rest) off the front of `input`; the line feed
// goes too.
inline std::string_view takeLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

}  // namespace jotfeed
