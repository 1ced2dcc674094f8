#include "convert/picture_codes.h"

#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/literal_conversion.h"

namespace jotfeed {
namespace {

char kindLetter(PictureCodeKind kind) {
  switch (kind) {
    case PictureCodeKind::FullSize:
      return 'F';
    case PictureCodeKind::Numbered:
      return 'N';
    case PictureCodeKind::Address:
      return 'A';
  }
  return '?';
}

// Replacements that tell which code they stand for, such as "<N2>".
std::string markOf(std::size_t position, PictureCodeKind kind) {
  return std::string("<") + kindLetter(kind) + std::to_string(position) + ">";
}

// Replacements taken from a table by kind and position; "<N2>" and the like for the rest.
PictureCodeText textsFrom(std::map<std::pair<std::size_t, char>, std::string> texts) {
  return [texts = std::move(texts)](std::size_t position, PictureCodeKind kind) {
    const auto found = texts.find({position, kindLetter(kind)});
    return found != texts.end() ? found->second : markOf(position, kind);
  };
}

TEST(ReplacePictureCodes, TakesTheTurnsInOrderOverTheWholeText) {
  struct Case {
    std::string_view body;
    std::size_t count;
    std::map<std::pair<std::size_t, char>, std::string> texts;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a **PIX1** b **PIX1FULL** c **PIX1LINK**", 1, {}, "a <N1> b <F1> c <A1>"},
      {"**PIX2** **PIX10** **PIX01** **PIX0** **PIX11**",
       10,
       {},
       "<N2> <N10> **PIX01** **PIX0** **PIX11**"},
      {"**PIX1x **PIX1FUL** **PIX** **PIX1LINK*", 1, {}, "**PIX1x **PIX1FUL** **PIX** **PIX1LINK*"},
      {"**PIX99999999999999999999**", 5, {}, "**PIX99999999999999999999**"},
      // Codes that share their stars: the earlier turn wins, then the leftmost in a turn.
      {"**PIX2**PIX1**", 2, {}, "**PIX2<N1>"},
      {"**PIX1**PIX1**PIX1**", 1, {}, "<N1>PIX1<N1>"},
      {"**PIX1***PIX1**", 1, {}, "<N1>*PIX1**"},
      {"**PIX1FULL**PIX1**", 1, {}, "<F1>PIX1**"},
      // A replacement brings in a code of a later turn, never one of its own or an earlier one.
      {"**PIX1**", 2, {{{1, 'N'}, "**PIX2**"}}, "<N2>"},
      {"**PIX2**", 2, {{{2, 'N'}, "**PIX1** **PIX2** **PIX2LINK**"}}, "**PIX1** **PIX2** <A2>"},
      {"**PIX1** **PIX1LINK**", 1, {{{1, 'N'}, "**PIX1FULL**"}}, "**PIX1FULL** <A1>"},
      // Or a code made of its own bytes and the text around it.
      {"**PIX1FULL**2**", 2, {{{1, 'F'}, "**PIX"}}, "<N2>"},
      {"**PIX**PIX1****", 3, {{{1, 'N'}, "3"}}, "<N3>"},
      {"**PIX**PIX1FULL****", 1, {{{1, 'F'}, "1"}}, "<N1>"},
      {"**PIX1**PIX1FULL****", 1, {{{1, 'F'}, ""}}, "<N1>"},
      {"**PIX1LINK**", 1, {{{1, 'A'}, ""}}, ""},
  };
  for (const Case& c : cases) {
    const PictureCodeText textOf = textsFrom(c.texts);
    EXPECT_EQ(replacePictureCodes(c.body, c.count, textOf), c.expected)
        << "for \"" << c.body << '"';
    EXPECT_EQ(literal::replacePictureCodes(std::string(c.body), c.count, textOf), c.expected)
        << "literally, for \"" << c.body << '"';
  }
}

// Bodies dense in codes and their pieces, with replacements drawn from texts that hold stars,
// digits, pieces of codes or nothing, so that both the one-pass way and the spliced one run.
TEST(ReplacePictureCodes, RandomBodiesAndTextsMatchTheStepByStepRules) {
  const std::vector<std::string_view> tokens = {"**PIX",     "**",          "*",
                                                "1",         "2",           "3",
                                                "12",        "0",           "PIX",
                                                "FULL**",    "LINK**",      "L",
                                                "**PIX1**",  "**PIX2**",    "**PIX3LINK**",
                                                "x",         " ",           "**PIX2FULL**",
                                                "**PIX12**", "**PIX1FULL**"};
  const std::vector<std::string_view> texts = {"<img>", "<a/>",  "",         "1",      "2",   "*",
                                               "**",    "**PIX", "**PIX2**", "FULL**", "3**", "L",
                                               "a*b",   "x",     "<",        "/"};
  std::mt19937 random(20261218);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::size_t count = random() % 14;
    std::map<std::pair<std::size_t, char>, std::string> chosen;
    // Half the bodies get replacements without stars only, which the one-pass way takes.
    const std::size_t choices = iteration % 2 == 0 ? texts.size() : 5;
    for (std::size_t position = 1; position <= count; ++position) {
      for (const char kind : {'F', 'N', 'A'}) {
        if (random() % 3 != 0) {
          chosen[{position, kind}] = std::string(texts[random() % choices]);
        }
      }
    }
    const int maxTokens = iteration % 50 == 0 ? 300 : 30;
    const std::string body = literal::randomTokens(random, tokens, maxTokens);
    const PictureCodeText textOf = textsFrom(chosen);
    ASSERT_EQ(replacePictureCodes(body, count, textOf),
              literal::replacePictureCodes(body, count, textOf))
        << "for \"" << body << "\" and " << count << " pictures";
  }
}

// Many positions whose codes share their stars, through the one-pass way (replacements without
// stars) and through the spliced one (a star in every replacement).
TEST(ReplacePictureCodes, LongBodiesOfSharedStarsMatchTheStepByStepRules) {
  std::string body;
  for (std::size_t n = 1; n <= 400; ++n) {
    body += "**PIX" + std::to_string(n) + "**PIX" + std::to_string(n + 1) + "LINK** ";
  }
  for (const std::string_view extra : {"", "*"}) {
    const PictureCodeText textOf = [&](std::size_t position, PictureCodeKind kind) {
      return markOf(position, kind) + std::string(extra);
    };
    EXPECT_EQ(replacePictureCodes(body, 401, textOf),
              literal::replacePictureCodes(body, 401, textOf))
        << "with \"" << extra << "\" in each replacement";
  }
}

}  // namespace
}  // namespace jotfeed
