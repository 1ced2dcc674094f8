// The removal of delimited codes in time that grows as n log n for every text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jotfeed {

// Repeats, while the text holds `opener`: the code c runs from the first `opener` through the
// end of the first `closer` that begins `closerOffset` bytes after the opener's start or later;
// without such a closer the loop ends and the rest stays. Otherwise every c is removed, found
// left to right and not overlapping in the text as it is at that turn.
//
// Every turn is done on the text as a whole, but only where it changes anything: the openers
// are kept in an index by their code, so that a turn visits only the copies of its code and
// the codes that its removals change. `closerOffset` is at most the length of `opener`.
void removeDelimitedCodesIndexed(std::string& text, std::string_view opener,
                                 std::string_view closer, std::size_t closerOffset);

}  // namespace jotfeed
