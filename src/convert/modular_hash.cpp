/*
 * Fills the two power tables by repeated multiplication, low_ in steps of one exponent and high_
 * in steps of kLowCount.
 */
#include "convert/modular_hash.h"

#include <algorithm>

namespace jotfeed {

BasePowers::BasePowers(std::size_t limit)
    : low_(std::min(limit + 1, kLowCount)), high_(limit / kLowCount + 1) {
  low_[0] = 1;
  for (std::size_t k = 1; k < low_.size(); ++k) {
    low_[k] = multiplyModulo(low_[k - 1], kHashBase);
  }
  high_[0] = 1;
  if (high_.size() > 1) {
    // low_ is full here: high_ has a second entry only when limit reaches kLowCount.
    const std::uint64_t step = multiplyModulo(low_[kLowCount - 1], kHashBase);
    for (std::size_t k = 1; k < high_.size(); ++k) {
      high_[k] = multiplyModulo(high_[k - 1], step);
    }
  }
}

}  // namespace jotfeed
