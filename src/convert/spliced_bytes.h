// A text held as a doubly linked list of bytes, so that a piece anywhere is cut out or put in
// at the cost of the piece, not of the text. Nodes keep their number while the list changes;
// node kHead stands before the first byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/block_array.h"

namespace jotfeed {

class SplicedBytes {
 public:
  using Node = std::uint32_t;
  static constexpr Node kHead = 0;
  static constexpr Node kNoNode = static_cast<Node>(-1);  // after the last byte, before kHead

  // REQUIRES (here and in linkAfter): fewer than 2^32 - 1 bytes put in over the list's life.
  explicit SplicedBytes(std::string_view text);

  // REQUIRES: node != kNoNode. A node cut out keeps its byte and its links of that time.
  unsigned char byte(Node node) const { return bytes_[node]; }
  Node next(Node node) const { return next_[node]; }
  Node previous(Node node) const { return previous_[node]; }

  // Links the bytes of `text` in after `node`; the last node linked, or `node` for no bytes.
  Node linkAfter(Node node, std::string_view text);

  // Unlinks the nodes from `first` through `last`, which must follow each other in the list;
  // the node before them.
  Node cut(Node first, Node last);

  // The bytes in the list, in order.
  std::string text() const;

 private:
  BlockArray<unsigned char> bytes_;
  BlockArray<Node> next_;
  BlockArray<Node> previous_;
};

}  // namespace jotfeed
