/*
 * Checks expandMarkupCodes first on small bodies with the expected HTML written out, then on
 * random ones against literal::expandMarkupCodes, the step-by-step reference. The random tests
 * differ in what they strain: the mix of code kinds, then numbered codes brought in by names,
 * folders and prefixes, and finally hundreds of positions in one body. Their generators have fixed
 * seeds.
 */
#include "convert/markup_codes.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/literal_conversion.h"

namespace jotfeed {
namespace {

// The second name has no extension, and its thumbnail is expected as "t-404", while the other two
// thumbnails end in ".jpg".
const EntryPictures kDayPictures{{"my-day-1.jpg", "404", "my-day-3.gif"}, "2008/04"};

TEST(ExpandMarkupCodes, AppendsTheGalleryWhenNoPictureCodeIsGiven) {
  // The body's own line break stays and the gallery brings another, hence the two in a row.
  EXPECT_EQ(expandMarkupCodes("Text\r\n", kDayPictures, "/photos/"),
            "Text\r\n\r\n<p align=\"center\"><a href=\"/photos/2008/04/my-day-1.jpg\"><img "
            "src=\"/photos/2008/04/t-my-day-1.jpg\" /></a> <a href=\"/photos/2008/04/404\"><img "
            "src=\"/photos/2008/04/t-404\" /></a> <a href=\"/photos/2008/04/my-day-3.gif\"><img "
            "src=\"/photos/2008/04/t-my-day-3.jpg\" /></a></p>");
  EXPECT_EQ(expandMarkupCodes("**PIXFULL**Text", kDayPictures, "/photos/"),
            "Text\r\n<p align=\"center\"><img src=\"/photos/2008/04/my-day-1.jpg\" /> <img "
            "src=\"/photos/2008/04/404\" /> <img src=\"/photos/2008/04/my-day-3.gif\" /></p>");
  // An entry without pictures still gets the paragraph, only empty.
  EXPECT_EQ(expandMarkupCodes("no codes", EntryPictures{{}, "2008/04"}, "/photos/"),
            "no codes\r\n<p align=\"center\"></p>");
}

TEST(ExpandMarkupCodes, ReplacesNumberedCodes) {
  // The left switch reaches the thumbnail's tag but not the LINK code, which gives the bare
  // address.
  EXPECT_EQ(expandMarkupCodes("**PIXLEFT**see **PIX3** or **PIX3LINK**", kDayPictures, "/photos/"),
            "see <a href=\"/photos/2008/04/my-day-3.gif\"><img "
            "src=\"/photos/2008/04/t-my-day-3.jpg\" align=\"left\" /></a> or "
            "/photos/2008/04/my-day-3.gif");
  const EntryPictures one{{"a.png"}, "2001/02"};
  struct Case {
    std::string_view body, expected;
  };
  // With one picture, "**PIX2**" names no picture, "**PIX01**" has a leading zero and "**PIX1x"
  // lacks its closing stars, so these stay, and no gallery is added either. Left wins over right
  // although "**PIXRIGHT**" stands first in the body. Once "**PIX**" is present, numbered codes
  // are left as text.
  const Case cases[] = {
      {"**PIX1**", "<a href=\"p2001/02/a.png\"><img src=\"p2001/02/t-a.jpg\" /></a>"},
      {"**PIX1FULL**", "<img src=\"p2001/02/a.png\" />"},
      {"**PIXFULL****PIX1**", "<img src=\"p2001/02/a.png\" />"},
      {"**PIXRIGHT****PIX1FULL**", "<img src=\"p2001/02/a.png\" align=\"right\" />"},
      {"**PIXRIGHT****PIXLEFT****PIX1FULL**", "<img src=\"p2001/02/a.png\" align=\"left\" />"},
      {"**PIX2** **PIX01** **PIX1x", "**PIX2** **PIX01** **PIX1x"},
      {"**PIX** **PIX1**",
       "<p align=\"center\"><a href=\"p2001/02/a.png\"><img src=\"p2001/02/t-a.jpg\" /></a></p> "
       "**PIX1**"},
      {"**pix** a",
       "**pix** a\r\n<p align=\"center\"><a href=\"p2001/02/a.png\"><img "
       "src=\"p2001/02/t-a.jpg\" /></a></p>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandMarkupCodes(std::string(c.body), one, "p"), c.expected)
        << "for \"" << c.body << '"';
  }
}

// In the last case position 1 turns into "**PIX2LINK**2001/02/a.jpg", as the prefix itself holds a
// code. Position 2 then replaces that code with its own address, which again starts with the
// prefix; the copy this brings in stays, because position 2 has had its turn.
TEST(ExpandMarkupCodes, CodesSharingTheirStarsAreReplacedPositionByPosition) {
  // Position 1 goes first and takes the "**" that position 2's code needs.
  const EntryPictures two{{"a.jpg", "b.jpg"}, "2001/02"};
  // Position 1's code starts at the stars that close "**PIX2"; once it is replaced, position 2
  // finds no complete code.
  EXPECT_EQ(expandMarkupCodes("**PIX2**PIX1LINK**", two, "p"), "**PIX2p2001/02/a.jpg");
  // Both copies want the middle stars. The left one is found first and takes them, so "PIX1**" is
  // left without an opening.
  EXPECT_EQ(expandMarkupCodes("**PIX1**PIX1**", two, "p"),
            "<a href=\"p2001/02/a.jpg\"><img src=\"p2001/02/t-a.jpg\" /></a>PIX1**");
  // A code brought in by a replacement is replaced by the positions after it.
  EXPECT_EQ(expandMarkupCodes("**PIX1LINK**", two, "**PIX2LINK**"),
            "**PIX2LINK**2001/02/b.jpg2001/02/a.jpg");
}

TEST(ExpandMarkupCodes, RemovesSiteCodesAndCodesWithAnArgument) {
  // Without pictures each result ends in the same empty gallery, which the check below adds to the
  // expected text.
  const EntryPictures none{{}, "2008/04"};
  struct Case {
    std::string_view body, expected;
  };
  // The argument of "**MINUTES" ends at the next "**", here the opening stars of "**PIX1**", so
  // "PIX1**" is left behind as text. The two "**ONLINE**" are one code and go in one turn, while
  // "**RANDOM:1**" and "**RANDOM:2**" differ and take a turn each.
  const Case cases[] = {
      {"**TC**a**NOTIME****PIXBG****NOLOCK**", "a"},
      {"**ALINK** **LINK**", "<!--Link to entry--> <!--URL of entry-->"},
      {"a **ONLINE** b **ONLINE** c", "a  b  c"},
      {"x **RANDOM:1** y **RANDOM:2** z", "x  y  z"},
      {"**COLORFADE red **BG x**", "**COLORFADE red "},
      {"**MINUTES **PIX1**", "PIX1**"},
      {"**FAKEMINUTES:3** **OFFLINE**", " "},
      {"**B**BG**G**", ""},  // the cut joins a new "**BG**", which goes too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandMarkupCodes(std::string(c.body), none, ""),
              std::string(c.expected) + "\r\n<p align=\"center\"></p>")
        << "for \"" << c.body << '"';
  }
}

TEST(ExpandMarkupCodes, RandomBodiesMatchTheStepByStepRules) {
  const std::vector<std::string_view> tokens = {"**",          "*",
                                                "**BG",        "**ONLINE",
                                                "**RANDOM:",   "**MINUTES",
                                                "**COLORFADE", "**FAKEMINUTES",
                                                "**TC**",      "**LINK**",
                                                "**ALINK**",   "**PIX",
                                                "**PIX**",     "**PIXFULL**",
                                                "**PIXLEFT**", "**PIXRIGHT**",
                                                "1",           "2",
                                                "3",           "0",
                                                "FULL**",      "LINK**",
                                                "x",           " ",
                                                "B",           "G"};
  // The name "**PIX2**" puts a numbered code into the addresses it is part of, so a replacement
  // can create work for position 2.
  const std::vector<std::string_view> names = {"a.gif", "404", "b.png", "**PIX2**", "c.jpg"};
  std::mt19937 random(11);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string body = literal::randomTokens(random, tokens, 30);
    EntryPictures pictures{{}, "2008/04"};
    // Draws 0 to 3 pictures, so codes in the body may name a position that has none.
    for (int n = static_cast<int>(random() % 4); n > 0; --n) {
      pictures.exportedNames.emplace_back(names[random() % names.size()]);
    }
    // With the prefix "**PIX1**" each address written carries a code of position 1, whose turn
    // comes before those of the other positions.
    const std::string prefix = random() % 2 == 0 ? "/p/" : "**PIX1**";
    ASSERT_EQ(expandMarkupCodes(body, pictures, prefix),
              literal::expandMarkupCodes(body, pictures, prefix))
        << "for \"" << body << "\" with prefix \"" << prefix << '"';
  }
}

// Bodies, picture names, folders and prefixes dense in numbered codes, in codes sharing their
// stars and in pieces of codes that replacements and the cuts around them put together.
TEST(ExpandMarkupCodes, RandomNumberedCodesMatchTheStepByStepRules) {
  const std::vector<std::string_view> tokens = {
      "**PIX", "**",           "*",      "1",      "2",        "3",        "12",
      "0",     "PIX",          "FULL**", "LINK**", "**PIX1**", "**PIX2**", "**PIX3LINK**",
      "x",     "**PIX2FULL**", "L"};
  const std::vector<std::string_view> names = {"a.gif",   "**PIX2**", "x**PIX",       "3**", "**",
                                               "2LINK**", "*",        "**PIX3FULL**", "1"};
  const std::vector<std::string_view> folders = {"2008/04", "**PIX3**", "*", "2**"};
  const std::vector<std::string_view> prefixes = {"/p/", "**PIX1**", "**", "*", "**PIX", "3**"};
  std::mt19937 random(1215);
  for (int iteration = 0; iteration < 30000; ++iteration) {
    // The fixed start guarantees a "**PIX" in the body, so the gallery is built only when a
    // "**PIX**" turns up as well; otherwise the numbered codes are replaced.
    const std::string body = "**PIX1" + literal::randomTokens(random, tokens, 30);
    EntryPictures pictures{{}, std::string(folders[random() % folders.size()])};
    for (int n = static_cast<int>(random() % 5); n > 0; --n) {
      pictures.exportedNames.emplace_back(names[random() % names.size()]);
    }
    const std::string_view prefix = prefixes[random() % prefixes.size()];
    ASSERT_EQ(expandMarkupCodes(body, pictures, prefix),
              literal::expandMarkupCodes(body, pictures, prefix))
        << "for \"" << body << "\" with prefix \"" << prefix << "\" and folder \""
        << pictures.folder << '"';
  }
}

// Many positions, each with codes sharing their stars, and names that bring in the codes of
// later positions: one walk instead of a turn per position, with the same result.
TEST(ExpandMarkupCodes, ManyPositionsMatchTheStepByStepRules) {
  for (const std::string_view prefix : {"/p/", "**"}) {
    // Seeded anew for each prefix, so both prefixes meet the same names and the same body.
    std::mt19937 random(77);
    EntryPictures pictures{{}, "2008/04"};
    std::string body;
    for (int j = 1; j <= 600; ++j) {
      // About a third of the names carry a code of their own. A name such as "n5**PIX9**" brings
      // in a code for position 9, whose turn is still to come, while "n9**PIX5**" brings one in
      // too late for position 5.
      pictures.exportedNames.push_back(random() % 3 == 0
                                           ? "n" + std::to_string(j) + "**PIX" +
                                                 std::to_string(random() % 700 + 1) + "**"
                                           : "n" + std::to_string(j) + ".jpg");
      // Builds pairs that share their middle stars, where the lower position goes first:
      // "**PIX5**PIX9**" loses the stars that 9 needs, "**PIX9**PIX5**" those that close 9.
      // Numbers run to 700 but positions only to 600, so some codes name no picture.
      body += "**PIX" + std::to_string(random() % 700 + 1) + "**PIX" +
              std::to_string(random() % 700 + 1) + (random() % 2 == 0 ? "LINK**" : "**") + " ";
    }
    ASSERT_EQ(expandMarkupCodes(body, pictures, prefix),
              literal::expandMarkupCodes(body, pictures, prefix))
        << "prefix " << prefix;
  }
}

}  // namespace
}  // namespace jotfeed
