/*
 * Checks list splitting and file name extraction separately, each through a table of inputs and
 * expected results whose failure message shows the input.
 */
#include "images/picture_items.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jotfeed {
namespace {

using ::testing::ElementsAreArray;

TEST(SplitPictureItems, SplitsAtCommasOutsideQuotes) {
  struct Case {
    std::string_view list;
    std::vector<std::string> items;
  };
  // Only spaces are trimmed, so tabs stay, and a quote opens a quoted item only at the item's
  // start: in a"b,c it is an ordinary character.
  const Case cases[] = {
      {"", {""}},
      {"a,b", {"a", "b"}},
      {"  a  ,   b ", {"a", "b"}},
      {"a,", {"a", ""}},
      {",,", {"", "", ""}},
      {"\ta\t,b", {"\ta\t", "b"}},
      {"\"x, y\" dropped ,w", {"x, y", "w"}},
      {" \"q\"", {"q"}},
      {"a,\"open, to the end", {"a", "open, to the end"}},
      {"a\"b,c", {"a\"b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(splitPictureItems(c.list), ElementsAreArray(c.items)) << "list \"" << c.list << '"';
  }
}

TEST(PictureFileName, TakesTheFourthSlashPieceWithoutBlanks) {
  struct Case {
    std::string_view item, name;
  };
  // The double slash after "http:" makes an empty second piece, which puts the file name fourth;
  // "pics.example/a.jpg" has just two pieces and gives an empty name.
  const Case cases[] = {
      {"http://pics.example/a-g.gif", "a-g.gif"},
      {"http://pics.example/ a b.jpg /more", "a b.jpg"},
      {"http://pics.example/\tx.jpg", "\tx.jpg"},
      {"http://pics.example/", ""},
      {"pics.example/a.jpg", ""},
      {"a.jpg", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureFileName(c.item), c.name) << "item \"" << c.item << '"';
  }
}

}  // namespace
}  // namespace jotfeed
