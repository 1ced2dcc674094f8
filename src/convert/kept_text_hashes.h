// The hashes of the bytes a text still keeps, over any range of their original positions, kept
// up to date as bytes leave: a segment tree over blocks of 64 positions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "convert/modular_hash.h"
#include "convert/position_set.h"

namespace jotfeed {

class KeptTextHashes {
 public:
  // `text` and `kept` (the positions of `text` still kept) are read, never copied: both must
  // outlive this object, and `text` must not change. REQUIRES: kept.size() == text.size().
  KeptTextHashes(const std::string& text, const PositionSet& kept);

  // Takes in the bytes of block `block` (positions 64 * block on) after `kept` changed there.
  void refresh(std::size_t block);

  // The hash and number of the bytes kept from original position `first` through `last`.
  // REQUIRES: first <= last < text.size().
  Hashed range(std::size_t first, std::size_t last) const;

 private:
  Hashed hashBlock(std::size_t block, std::size_t firstBit, std::size_t lastBit) const;

  const std::string& text_;
  const PositionSet& kept_;
  BasePowers powers_;
  std::size_t leaves_ = 0;
  std::vector<Hashed> nodes_;  // node n joins nodes 2n and 2n + 1; leaves from leaves_ on
};

}  // namespace jotfeed
