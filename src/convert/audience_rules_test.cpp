/*
 * Checks applyAudienceRules first on small bodies with known results, then on random ones against
 * the step-by-step version in literal. The fixed cases cover marker removal, entries left out and
 * user directives cut from opener to closer. The random ones mix whole markers with fragments of
 * them, so that removals can join new markers together.
 */
#include "convert/audience_rules.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/literal_conversion.h"

namespace jotfeed {
namespace {

// The starting point for the fixed cases; a test of one excluded kind copies it and turns off a
// single switch.
constexpr AudienceSwitches kIncludeAll{true, true, true, true, true};

TEST(ApplyAudienceRules, RemovesTheMarkersOfIncludedKinds) {
  const AudienceResult result =
      applyAudienceRules("**BLIST1**secret**BLIST1END** **OKUONLY****ADULT**x", kIncludeAll);
  EXPECT_TRUE(result.keep);
  EXPECT_EQ(result.body, "secret x");
  // Each marker is removed in one left-to-right pass; one that the removal joins together stays.
  EXPECT_EQ(applyAudienceRules("**OKUON**OKUONLY**LY**", kIncludeAll).body, "**OKUONLY**");
}

TEST(ApplyAudienceRules, LeavesOutAnEntryWithAKindNotIncluded) {
  struct Case {
    std::string_view body;
    // A pointer to member lets each case name the one switch it turns off.
    bool AudienceSwitches::*excluded;
  };
  const Case cases[] = {
      {"x**BLIST1**", &AudienceSwitches::includeBlist1},
      {"**BLIST2**", &AudienceSwitches::includeBlist2},
      {"**OKUONLY**", &AudienceSwitches::includeOkuOnly},
      {"**ADULT**", &AudienceSwitches::includeAdultYouth},
      {"**YOUTH**", &AudienceSwitches::includeAdultYouth},
      {"**USERx", &AudienceSwitches::includeUserDirectives},
  };
  for (const Case& c : cases) {
    AudienceSwitches switches = kIncludeAll;
    switches.*c.excluded = false;
    EXPECT_FALSE(applyAudienceRules(std::string(c.body), switches).keep)
        << "for \"" << c.body << '"';
  }
  // The end marker alone is no trigger, and lower case is ordinary text.
  const AudienceResult alone = applyAudienceRules("a**BLIST1END** **blist1**", AudienceSwitches());
  // No rule is triggered, so the entry stays and its body comes back unchanged.
  EXPECT_TRUE(alone.keep);
  EXPECT_EQ(alone.body, "a**BLIST1END** **blist1**");
}

TEST(ApplyAudienceRules, RemovesWholeUserDirectives) {
  struct Case {
    std::string_view body, expected;
  };
  // An opener pairs with the next closer, even across another opener: in the fourth case the cut
  // ends after "**USERb END**" and the later "END**" stays as text. In the last case, cutting
  // "**USERx END**" leaves "**USERy END**z", and a second turn leaves "z".
  const Case cases[] = {
      {"a **USERfoo bar END** b", "a  b"},
      {"a **USERx END** b **USERx END** c", "a  b  c"},
      {"a **USER no end", "a **USER no end"},
      {"**USERa **USERb END** c END** d", " c END** d"},
      {"**USERa END** **USERb END** **USERa END** **USERc", "   **USERc"},
      // Cutting a directive out can join a new one together.
      {"**US**USERx END**ERy END**z", "z"},
  };
  for (const Case& c : cases) {
    const AudienceResult result = applyAudienceRules(std::string(c.body), kIncludeAll);
    EXPECT_TRUE(result.keep);
    EXPECT_EQ(result.body, c.expected) << "for \"" << c.body << '"';
  }
}

TEST(ApplyAudienceRules, RandomBodiesMatchTheStepByStepRules) {
  const std::vector<std::string_view> tokens = {
      "**USER",     "END**",         "**",         "USER",        "END",       "x",         " ",
      "**BLIST1**", "**BLIST1END**", "**BLIST2**", "**OKUONLY**", "**ADULT**", "**YOUTH**", "*",
      "U"};
  // The fixed seed gives the same bodies on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string body = literal::randomTokens(random, tokens, 30);
    AudienceSwitches switches;
    // Each switch is off about one time in four, so all five are on in roughly 24% of the runs and
    // many bodies get through every rule.
    switches.includeBlist1 = random() % 4 != 0;
    switches.includeBlist2 = random() % 4 != 0;
    switches.includeOkuOnly = random() % 4 != 0;
    switches.includeAdultYouth = random() % 4 != 0;
    switches.includeUserDirectives = random() % 4 != 0;
    const AudienceResult result = applyAudienceRules(body, switches);
    const AudienceResult expected = literal::applyAudienceRules(body, switches);
    ASSERT_EQ(result.keep, expected.keep) << "for \"" << body << '"';
    // The body of an entry left out is not compared, because the rules return early and may leave
    // it half edited.
    if (result.keep) {
      ASSERT_EQ(result.body, expected.body) << "for \"" << body << '"';
      // The loop ends only when no directive is closed any more.
      const std::size_t open = result.body.find("**USER");
      ASSERT_TRUE(open == std::string::npos ||
                  result.body.find("END**", open) == std::string::npos);
    }
  }
}

}  // namespace
}  // namespace jotfeed
