/*
 * Keeps the list in three parallel arrays indexed by node number. The constructor makes the head
 * first, as node 0, so every byte's node has a predecessor and cut needs no special case at the
 * front. Cut nodes stay in the arrays and their numbers are not given out again.
 */
#include "convert/spliced_bytes.h"

namespace jotfeed {

SplicedBytes::SplicedBytes(std::string_view text) {
  bytes_.push_back(0);
  next_.push_back(kNoNode);
  previous_.push_back(kNoNode);
  linkAfter(kHead, text);
}

SplicedBytes::Node SplicedBytes::linkAfter(Node node, std::string_view text) {
  // Read before the loop, which overwrites next_[node].
  const Node after = next_[node];
  for (const char byte : text) {
    const auto added = static_cast<Node>(bytes_.size());
    bytes_.push_back(static_cast<unsigned char>(byte));
    next_.push_back(after);
    previous_.push_back(node);
    next_[node] = added;
    node = added;
  }
  if (after != kNoNode) {
    previous_[after] = node;
  }
  return node;
}

SplicedBytes::Node SplicedBytes::cut(Node first, Node last) {
  const Node before = previous_[first];
  const Node after = next_[last];
  next_[before] = after;
  if (after != kNoNode) {
    previous_[after] = before;
  }
  return before;
}

std::string SplicedBytes::text() const {
  std::string result;
  for (Node node = next_[kHead]; node != kNoNode; node = next_[node]) {
    result += static_cast<char>(bytes_[node]);
  }
  return result;
}

}  // namespace jotfeed
