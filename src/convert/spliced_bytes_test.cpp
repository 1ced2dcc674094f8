#include "convert/spliced_bytes.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

using Node = SplicedBytes::Node;

// The nodes of the list in order, read backwards from its end: the previous links must mirror
// the next ones.
std::string textBackwards(const SplicedBytes& list) {
  Node last = SplicedBytes::kHead;
  while (list.next(last) != SplicedBytes::kNoNode) {
    last = list.next(last);
  }
  std::string reversed;
  for (Node node = last; node != SplicedBytes::kHead; node = list.previous(node)) {
    reversed.insert(reversed.begin(), static_cast<char>(list.byte(node)));
  }
  return reversed;
}

TEST(SplicedBytes, CutsAndLinksAtTheEdgesAndInside) {
  SplicedBytes list("abcdef");  // nodes 1 to 6
  EXPECT_EQ(list.cut(3, 4), Node{2});
  EXPECT_EQ(list.text(), "abef");
  EXPECT_EQ(list.linkAfter(2, "XYZ"), Node{9});
  EXPECT_EQ(list.text(), "abXYZef");
  EXPECT_EQ(list.linkAfter(SplicedBytes::kHead, ""), SplicedBytes::kHead);
  EXPECT_EQ(list.cut(1, 2), SplicedBytes::kHead);  // the first bytes
  EXPECT_EQ(list.text(), "XYZef");
  EXPECT_EQ(list.cut(5, 6), Node{9});  // the last bytes
  EXPECT_EQ(list.text(), "XYZ");
  list.linkAfter(9, "!");
  EXPECT_EQ(list.text(), "XYZ!");
  EXPECT_EQ(textBackwards(list), "XYZ!");
  EXPECT_EQ(SplicedBytes("").text(), "");
}

// Random cuts and insertions against the same edits on a std::string; the list grows past
// several blocks of its arrays.
TEST(SplicedBytes, MatchesAStringUnderRandomEdits) {
  std::mt19937 random(32);
  std::string expected = "the text to begin with";
  SplicedBytes list(expected);
  for (int step = 0; step < 600; ++step) {
    std::vector<Node> nodes;  // nodes[i] holds byte i of the text
    for (Node node = list.next(SplicedBytes::kHead); node != SplicedBytes::kNoNode;
         node = list.next(node)) {
      nodes.push_back(node);
    }
    ASSERT_EQ(nodes.size(), expected.size());
    const std::size_t at = nodes.empty() ? 0 : random() % (nodes.size() + 1);
    if (random() % 3 == 0 && at < nodes.size()) {
      const std::size_t count = std::min<std::size_t>(1 + random() % 8, nodes.size() - at);
      const Node before = list.cut(nodes[at], nodes[at + count - 1]);
      EXPECT_EQ(before, at == 0 ? SplicedBytes::kHead : nodes[at - 1]);
      expected.erase(at, count);
    } else {
      const std::size_t length = step % 50 == 0 ? 6000 : random() % 100;
      const std::string piece(length, static_cast<char>('a' + step % 26));
      list.linkAfter(at == 0 ? SplicedBytes::kHead : nodes[at - 1], piece);
      expected.insert(at, piece);
    }
    ASSERT_EQ(list.text(), expected) << "after step " << step;
  }
  EXPECT_EQ(textBackwards(list), expected);
}

}  // namespace
}  // namespace jotfeed
