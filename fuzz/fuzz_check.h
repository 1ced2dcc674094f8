// What every fuzz target uses to report a broken rule: an abort, which libFuzzer records as a
// crash together with the input that caused it.
#pragma once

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

}  // namespace jotfeed
