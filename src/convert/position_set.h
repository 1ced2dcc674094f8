// A set of positions below a fixed size in which the next and the previous member are found in
// a few word operations however far away they are: a bitset with a summary level per 64 words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jotfeed {

class PositionSet {
 public:
  // What next() and previous() give when there is no such member.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // An empty set of positions 0 to `size` - 1.
  explicit PositionSet(std::size_t size);

  // The set of every position 0 to `size` - 1.
  static PositionSet full(std::size_t size);

  // REQUIRES: x < size for has(), insert() and erase().
  bool has(std::size_t x) const { return (levels_[0][x / 64] >> (x % 64) & 1) != 0; }
  void insert(std::size_t x);
  void erase(std::size_t x);

  // The smallest member at `x` or after it; kNone when there is none (also for x >= size).
  std::size_t next(std::size_t x) const;

  // The largest member before `x`; kNone when there is none. `x` may be the size or more.
  std::size_t previous(std::size_t x) const;

  // The members among the 64 positions from 64 * `word` on, position 64 * `word` in bit 0.
  // REQUIRES: word < (size + 63) / 64.
  std::uint64_t word(std::size_t word) const { return levels_[0][word]; }

 private:
  std::size_t size_;
  std::vector<std::vector<std::uint64_t>> levels_;  // bit b of word w on level l + 1: word
                                                    // 64 * w + b on level l is not 0
};

}  // namespace jotfeed
