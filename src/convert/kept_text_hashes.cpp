/*
 * Answers range queries from a binary tree stored in an array: a leaf hashes the kept bytes of one
 * block, an inner node joins its two children. Partial blocks are read straight from `kept_` but
 * whole ones from the tree, so each changed block must go through refresh before the next range
 * call, or the two disagree.
 */
#include "convert/kept_text_hashes.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace jotfeed {

KeptTextHashes::KeptTextHashes(const std::string& text, const PositionSet& kept)
    : text_(text), kept_(kept), powers_(text.size()) {
  const std::size_t blocks = (text.size() + 63) / 64;
  // A power of two keeps the leaves in text order under the joins. For 300 bytes, 5 blocks get 8
  // leaves, nodes 8 to 15; the 3 spare ones stand for no bytes.
  leaves_ = std::bit_ceil(std::max<std::size_t>(blocks, 1));
  nodes_.assign(2 * leaves_, Hashed{});
  for (std::size_t block = 0; block < blocks; ++block) {
    nodes_[leaves_ + block] = hashBlock(block, 0, 63);
  }
  // Runs downward so that both children are ready before their parent.
  for (std::size_t node = leaves_ - 1; node > 0; --node) {
    nodes_[node] = powers_.join(nodes_[2 * node], nodes_[2 * node + 1]);
  }
}

void KeptTextHashes::refresh(std::size_t block) {
  std::size_t node = leaves_ + block;
  nodes_[node] = hashBlock(block, 0, 63);
  for (node /= 2; node > 0; node /= 2) {
    nodes_[node] = powers_.join(nodes_[2 * node], nodes_[2 * node + 1]);
  }
}

Hashed KeptTextHashes::range(std::size_t first, std::size_t last) const {
  const std::size_t firstBlock = first / 64;
  const std::size_t lastBlock = last / 64;
  if (firstBlock == lastBlock) {
    return hashBlock(firstBlock, first % 64, last % 64);
  }
  // The partial blocks at both ends by their bits, the whole blocks between from the tree.
  Hashed result = hashBlock(firstBlock, first % 64, 63);
  // Collects from the right end inward and is joined last, since the order of a join matters. With
  // 8 leaves, blocks 0 through 4 start at from = 9 and to = 12: node 9 gives block 1, then node 5
  // gives blocks 2 and 3.
  Hashed right;
  std::size_t from = leaves_ + firstBlock + 1;
  std::size_t to = leaves_ + lastBlock;
  for (; from < to; from /= 2, to /= 2) {
    if ((from & 1) != 0) {
      result = powers_.join(result, nodes_[from++]);
    }
    if ((to & 1) != 0) {
      right = powers_.join(nodes_[--to], right);
    }
  }
  result = powers_.join(result, right);
  return powers_.join(result, hashBlock(lastBlock, 0, last % 64));
}

Hashed KeptTextHashes::hashBlock(std::size_t block, std::size_t firstBit,
                                 std::size_t lastBit) const {
  std::uint64_t members = kept_.word(block) >> firstBit;
  // A full span of 64 bits skips the mask, as shifting by 64 is undefined. Bits 5 through 60 keep
  // the low 56.
  if (lastBit - firstBit < 63) {
    members &= (std::uint64_t{1} << (lastBit - firstBit + 1)) - 1;
  }
  unsigned char bytes[64];
  std::size_t count = 0;
  for (; members != 0; members &= members - 1) {
    const std::size_t at =
        block * 64 + firstBit + static_cast<std::size_t>(std::countr_zero(members));
    bytes[count++] = static_cast<unsigned char>(text_[at]);
  }
  return {appendBytesHash(0, bytes, count), count};
}

}  // namespace jotfeed
