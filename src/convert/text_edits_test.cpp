/*
 * Tables of short edits, each made on a fresh string because the functions change their argument
 * in place. Replacing is measured against replaceEvery, removing against results written out.
 */
#include "convert/text_edits.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "text/text.h"

namespace jotfeed {
namespace {

// The same scratch copy serves every case, as it serves every edit of one step.
TEST(ReplaceEveryInPlace, GivesWhatReplaceEveryGives) {
  struct Case {
    std::string_view text, old, replacement;
  };
  // Both ways of working are covered: "aaaa" shrinks where it stands, "xyx" grows through the
  // scratch copy. In "abab" the replacement itself holds "ab" and must not be searched again, so
  // the result is "abababab".
  const Case cases[] = {
      {"aaaa", "aa", "a"},  {"a&b&", "&", "&amp;"}, {"abc", "x", "y"},
      {"abc", "", "y"},     {"", "a", "b"},         {"**PIX**PIX**", "**PIX**", ""},
      {"xyx", "x", "long"}, {"abab", "ab", "abab"},
  };
  ScratchCopy scratch;
  // Old contents must not show up in the first result that is built here.
  scratch.text() = "left over from an earlier edit";
  for (const Case& c : cases) {
    std::string text(c.text);
    replaceEveryInPlace(text, c.old, c.replacement, scratch);
    EXPECT_EQ(text, replaceEvery(c.text, c.old, c.replacement)) << "in \"" << c.text << '"';
  }
}

TEST(RemoveEveryFrom, RemovesLeftToRightFromTheGivenPlaceOn) {
  struct Case {
    std::string_view text;
    std::size_t from;
    std::string_view code, expected;
  };
  // In the fourth case `from` equals the text's length, 7, so nothing is left to search.
  const Case cases[] = {
      {"ab**X**cd**X**", 2, "**X**", "abcd"}, {"**X****X**", 0, "**X**", ""},
      {"**X**X**", 0, "**X**", "X**"},  // not overlapping: the second copy is gone with the first
      {"xx**X**", 7, "**X**", "xx**X**"},     {"no code", 0, "**X**", "no code"},
  };
  for (const Case& c : cases) {
    std::string text(c.text);
    removeEveryFrom(text, c.from, c.code);
    EXPECT_EQ(text, c.expected) << "in \"" << c.text << "\" from " << c.from;
  }
}

}  // namespace
}  // namespace jotfeed
