/*
 * Checks removeDelimitedCodesIndexed against results worked out by hand and against
 * literal::removeDelimited, the reference for the random texts. The hand-worked table is run
 * through both functions, so the reference is itself held to known answers. The last test goes in
 * through applyAudienceRules and expandMarkupCodes instead, to compare whole conversions of a body
 * with thousands of codes.
 */
#include "convert/delimited_codes.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "convert/audience_rules.h"
#include "convert/markup_codes.h"
#include "support/literal_conversion.h"

namespace jotfeed {
namespace {

struct Delimiters {
  std::string_view opener, closer;
  int closerOffset;
};

// With offset 2 the search for the closer starts behind the opener's own stars: in "**BG**" it
// finds the pair at byte 4. With offset 0 it would find the pair at byte 0 and cut only "**".
constexpr Delimiters kArgumentCode{"**BG", "**", 2};
// Offset 0 is enough here, as "END**" cannot match inside "**USER": the only E there is followed
// by R.
constexpr Delimiters kUserDirective{"**USER", "END**", 0};

// Takes a copy, because the removal edits its argument where it stands and the same text is needed
// again for the literal run.
std::string removedIndexed(std::string text, const Delimiters& delimiters) {
  removeDelimitedCodesIndexed(text, delimiters.opener, delimiters.closer,
                              static_cast<std::size_t>(delimiters.closerOffset));
  return text;
}

std::string removedLiterally(const std::string& text, const Delimiters& delimiters) {
  return literal::removeDelimited(text, delimiters.opener, delimiters.closer,
                                  delimiters.closerOffset);
}

TEST(RemoveDelimitedCodesIndexed, FollowsTheTurnsInTheirOrder) {
  struct Case {
    Delimiters delimiters;
    std::string_view text, expected;
  };
  // In the second case the code runs to the first "END**" and swallows the inner opener, so no
  // opener is left for another turn. In "**BGb** **BGa**BGb**" the first turn's code is "**BGb**";
  // its second copy starts at the stars that close "**BGa", so " **BGa" is left without a closer
  // and stays.
  const Case cases[] = {
      {kUserDirective, "a **USERx END** b **USERx END** c", "a  b  c"},
      {kUserDirective, "**USERa **USERb END** c END** d", " c END** d"},
      {kUserDirective, "**US**USERx END**ERy END**z", "z"},  // a cut joins a new directive
      {kUserDirective, "a **USER no end", "a **USER no end"},
      {kArgumentCode, "**B**BG**G**", ""},
      // The closing "**" of one code opens the next: the copy removed first decides.
      {kArgumentCode, "**BGb** **BGa**BGb**", " **BGa"},
      {kArgumentCode, "**BGa**BGa**BGa**", "BGa"},
      {kArgumentCode, "**BG x **BG", "BG"},
      {kArgumentCode, "a **BG x", "a **BG x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removedIndexed(std::string(c.text), c.delimiters), c.expected)
        << "for \"" << c.text << '"';
    EXPECT_EQ(removedLiterally(std::string(c.text), c.delimiters), c.expected)
        << "literally, for \"" << c.text << '"';
  }
}

// Texts dense in openers, closers, their pieces and copies of a few codes, short and long
// (the long ones span many blocks of the index).
TEST(RemoveDelimitedCodesIndexed, RandomTextsMatchTheStepByStepRules) {
  // Pieces such as "**U" and "SER" form an opener side by side or once a cut brings them together,
  // and the ready-made codes make repeated copies likely, so that one turn has several to remove.
  const std::vector<std::string_view> tokens = {"**",
                                                "*",
                                                "**BG",
                                                "BG",
                                                "B",
                                                "G",
                                                "a",
                                                "b",
                                                " ",
                                                "**BGa**",
                                                "**BGb**",
                                                "END**",
                                                "END",
                                                "E",
                                                "ND",
                                                "**USER",
                                                "USER",
                                                "**U",
                                                "SER",
                                                "U",
                                                "**USERa END**",
                                                "**USERb END**",
                                                "**ONLINE",
                                                "ONLINE",
                                                "**BGa",
                                                "a**",
                                                "**USERa ",
                                                "b END**"};
  const Delimiters all[] = {kArgumentCode, kUserDirective, {"**ONLINE", "**", 2}};
  std::mt19937 random(20261215);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const int maxTokens = iteration % 20 == 0 ? 400 : 40;
    const std::string text = literal::randomTokens(random, tokens, maxTokens);
    for (const Delimiters& delimiters : all) {
      ASSERT_EQ(removedIndexed(text, delimiters), removedLiterally(text, delimiters))
          << "for \"" << text << "\" and opener " << delimiters.opener;
    }
  }
}

// Bodies with thousands of different codes go past the plain loop's budget and are finished
// by the index; the result is still the step-by-step one.
TEST(RemoveDelimitedCodesIndexed, ManyDifferentCodesInTheConversionMatchTheStepByStepRules) {
  std::mt19937 random(5);
  const std::vector<std::string_view> noise = {"**", "*", "BG", "END**", "**USER", " ", "x"};
  std::string body;
  // The 3000 codes draw their number from 2500 values and their kind from two, so many differ
  // while some recur and can go in the same turn.
  for (int n = 0; n < 3000; ++n) {
    const std::string k = std::to_string(random() % 2500);
    body += random() % 2 == 0 ? "**BG#" + k + "**" : "**USER" + k + " END**";
    body += noise[random() % noise.size()];
  }
  AudienceSwitches switches;
  switches.includeUserDirectives = true;
  const AudienceResult audience = applyAudienceRules(body, switches);
  ASSERT_TRUE(audience.keep);
  EXPECT_EQ(audience.body, literal::applyAudienceRules(body, switches).body);
  // Without pictures the gallery adds only an empty paragraph, so the comparison rests on the
  // removal of the codes.
  const EntryPictures none{{}, "2008/04"};
  EXPECT_EQ(expandMarkupCodes(body, none, "/p/"), literal::expandMarkupCodes(body, none, "/p/"));
}

}  // namespace
}  // namespace jotfeed
