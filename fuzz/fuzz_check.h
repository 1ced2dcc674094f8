// What every fuzz target uses to report a broken rule: an abort, which libFuzzer records as a
// crash together with the input that caused it. Also how targets cut their input into lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace jotfeed {

inline void requireThat(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Every byte is printable ASCII, as a feed text must be.
inline bool isPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 32 || c > 126) {
      return false;
    }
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
