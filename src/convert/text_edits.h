// Edits of a body held in one string, for steps that change it many times: no edit allocates
// a new string of the body's size, so a long body is not copied into fresh memory per step.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jotfeed {

// The room in which the edits of one step of a text's conversion build the text's next copy,
// holding the former copy between edits. When the step is done and the room goes, so does that
// copy, and after the copies of a long text the heap gives its free room back to the system
// (releaseCopiesOf), so that the next step's copy does not come on top of it.
class ScratchCopy {
 public:
  ScratchCopy() = default;
  ~ScratchCopy();
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;

  std::string& text() { return text_; }

 private:
  std::string text_;
};

// What replaceEvery gives, written back into `text`. A replacement no longer than `old` is made
// where the text stands; a longer one builds the result in `scratch`, reserved at its final
// size and then swapped with `text`, so `scratch` keeps the text's former memory for the next
// call. Without any `old` nothing is copied. `old` and `replacement` must not point into `text`.
void replaceEveryInPlace(std::string& text, std::string_view old, std::string_view replacement,
                         ScratchCopy& scratch);

// Removes every `code` from `text`, found left to right and not overlapping, as a removal over
// the whole text would; the caller knows that no `code` begins before 0-based `from`. Only the
// part from `from` on is moved. REQUIRES: `code` is not empty.
void removeEveryFrom(std::string& text, std::size_t from, std::string_view code);

// Repeats, while the text holds `opener`: the code c runs from the first `opener` through the
// end of the first `closer` that begins `closerOffset` bytes after the opener's start or later;
// without such a closer the loop ends and the rest stays. Otherwise every c is removed.
// REQUIRES: `opener` and `closer` are not empty.
//
// The loop itself, turn by turn, while its work stays in proportion to the text; past that,
// removeDelimitedCodesIndexed finishes the job with the same result.
void removeDelimitedCodes(std::string& text, std::string_view opener, std::string_view closer,
                          std::size_t closerOffset);

}  // namespace jotfeed
