/*
 * Keeps a bitset under summary levels, up to a top level of one word. insert and erase carry a
 * change upward only while a word turns from or to zero, and next and previous depend on that:
 * they climb until a word holds a candidate, then descend through words known to hold a member.
 */
#include "convert/position_set.h"

#include <algorithm>
#include <bit>

namespace jotfeed {

// The size counts as at least 1, so level 0 has a word even for an empty set. Size 4097 gives
// levels of 65, 2 and 1 words.
PositionSet::PositionSet(std::size_t size) : size_(size) {
  std::size_t bits = std::max<std::size_t>(size, 1);
  do {
    const std::size_t words = (bits + 63) / 64;
    levels_.emplace_back(words, 0);
    bits = words;
  } while (bits > 1);
}

PositionSet PositionSet::full(std::size_t size) {
  PositionSet all(size);
  for (std::size_t at = 0; at < size; ++at) {
    all.insert(at);
  }
  return all;
}

void PositionSet::insert(std::size_t x) {
  for (std::vector<std::uint64_t>& level : levels_) {
    const bool wasEmpty = level[x / 64] == 0;
    level[x / 64] |= std::uint64_t{1} << (x % 64);
    // A word that was not zero already has its summary bits set on every level above.
    if (!wasEmpty) {
      return;
    }
    x /= 64;
  }
}

void PositionSet::erase(std::size_t x) {
  for (std::vector<std::uint64_t>& level : levels_) {
    level[x / 64] &= ~(std::uint64_t{1} << (x % 64));
    // Other members remain in this word, so its summary bit must stay set.
    if (level[x / 64] != 0) {
      return;
    }
    x /= 64;
  }
}

std::size_t PositionSet::next(std::size_t x) const {
  if (x >= size_) {
    return kNone;
  }
  // Up the levels until a word holds a member at or after x, then down along the lowest bits.
  std::size_t level = 0;
  for (;; ++level) {
    if (level == levels_.size() || x / 64 >= levels_[level].size()) {
      return kNone;
    }
    const std::uint64_t above = levels_[level][x / 64] & (~std::uint64_t{0} << (x % 64));
    if (above != 0) {
      x = x / 64 * 64 + static_cast<std::size_t>(std::countr_zero(above));
      break;
    }
    // The word just searched is done, so the climb goes on from the one after it, which may lie
    // past the level's end.
    x = x / 64 + 1;
  }
  for (; level > 0; --level) {
    x = x * 64 + static_cast<std::size_t>(std::countr_zero(levels_[level - 1][x]));
  }
  return x;
}

std::size_t PositionSet::previous(std::size_t x) const {
  if (x == 0 || size_ == 0) {
    return kNone;
  }
  x = std::min(x, size_) - 1;
  std::size_t level = 0;
  for (;; ++level) {
    if (level == levels_.size()) {
      return kNone;
    }
    const unsigned bit = static_cast<unsigned>(x % 64);
    // Bit 63 has its own case because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t mask = bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bit + 1)) - 1;
    const std::uint64_t below = levels_[level][x / 64] & mask;
    if (below != 0) {
      x = x / 64 * 64 + 63 - static_cast<std::size_t>(std::countl_zero(below));
      break;
    }
    if (x / 64 == 0) {
      return kNone;
    }
    x = x / 64 - 1;
  }
  for (; level > 0; --level) {
    x = x * 64 + 63 - static_cast<std::size_t>(std::countl_zero(levels_[level - 1][x]));
  }
  return x;
}

}  // namespace jotfeed
