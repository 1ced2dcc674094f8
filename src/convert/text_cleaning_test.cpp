#include "convert/text_cleaning.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/literal_conversion.h"

namespace jotfeed {
namespace {

using namespace std::literals;

struct Case {
  std::string text, expected;
};

std::string siteAnchor(std::string_view address) {
  return std::string(kSiteAnchorPrefix) + std::string(address) + "\"";
}

TEST(EscapeXml, WritesEntitiesAndKeepsOnlyPrintableAscii) {
  const Case cases[] = {
      {"Tom & \"Jerry\" <3 it's", "Tom &amp; &quot;Jerry&quot; &lt;3 it&apos;s"},
      {"a > b", "a &gt; b"},
      {"&amp;", "&amp;amp;"},
      {"line one\r\nline two\r\n", "line oneline two"},
      {"caf\xe9 \x7f\x80\xff!", "caf !"},
      {"tab\there", "tabhere"},
      {"nul\0byte"s, "nulbyte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeXml(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

TEST(StripControlChars, KeepsBytes32To126Only) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  std::string printable;
  for (int byte = 32; byte <= 126; ++byte) {
    printable += static_cast<char>(byte);
  }
  EXPECT_EQ(stripControlChars(every), printable);
  EXPECT_EQ(stripControlChars(every), printable);  // the set is reused on the second call
}

TEST(StripTags, CutsOneTagAtATimeAsTheRuleSays) {
  const Case cases[] = {
      {"Hello <i>World</i>", "Hello World"},
      {"a<b>c", "ac"},
      {"x<br>y", "x y"},
      {"<b", ""},
      {"x<y", "x"},
      {"one > two", "two"},
      {"<a>>x", ">x"},
      {"  plain text  ", "plain text"},
      {"\tplain\t", "\tplain\t"},
      {"", ""},
      // After the first tag, a text whose only bracket stands first is left as it is.
      {"<a><x<y", "<x<y"},
      {"<a>>x>y", ">x>y"},
      {"<x<y", ""},
      {">x>y", "y"},
      {"a<b<c>d>e", "e"},
      {"<<br>>", ""},
      {"<BR>x", "x"},
      {"<b>bold</b> and <i>it</i> ", "bold and it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stripTags(c.text), c.expected) << "in \"" << c.text << '"';
    EXPECT_EQ(literal::stripTags(c.text), c.expected) << "literal, in \"" << c.text << '"';
  }
}

TEST(StripTags, TakesAMillionTagsWithoutDeepening) {
  std::string title;
  for (int n = 0; n < 1000000; ++n) {
    title += "<b>";
  }
  EXPECT_EQ(stripTags(title + " x " + title + "y"), "x y");
}

TEST(ReplaceForumLinks, ReplacesTheFirstCodeAndItsCopies) {
  const Case cases[] = {
      {"see **F-LINK:xyz** now", "see (Original forum unavailable, sorry) now"},
      {"**F-LINK:a** **F-LINK:a** **F-LINK:b**",
       "(Original forum unavailable, sorry) (Original forum unavailable, sorry) **F-LINK:b**"},
      {"**F-LINK:open", "**F-LINK:open"},
      {"no code", "no code"},
      {"**F-LINK:**", "(Original forum unavailable, sorry)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceForumLinks(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

TEST(AbsolutizeLinks, PointsRelativeAddressesIntoTheSite) {
  const Case cases[] = {
      {"<a href=\"diary/1\">x</a>", siteAnchor("diary/1") + ">x</a>"},
      {"<a href=\" /pics/a.jpg \" title=\"t\">", siteAnchor("pics/a.jpg") + " title=\"t\">"},
      {"<a href=\"http://elsewhere.example/\">", "<a href=\"http://elsewhere.example/\">"},
      {"<a href=\"x:y\">", "<a href=\"x:y\">"},
      {"<a href=\"**LINK**\">", "<a href=\"**LINK**\">"},
      {"<a href=\"\">", siteAnchor("") + ">"},
      {"<A HREF=\"diary/1\">", "<A HREF=\"diary/1\">"},
      {"<a href=\"d\"> <a href=\"d\">", siteAnchor("d") + "> " + siteAnchor("d") + ">"},
      {"<a href=\"open", "<a href=\"open"},
      {"<a href=\"//x\">", siteAnchor("/x") + ">"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absolutizeLinks(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

TEST(StripInternalLinks, LeavesTheLinkTextOfSiteAnchors) {
  const std::string anchor = siteAnchor("diary/1");
  const Case cases[] = {
      {anchor + ">my text</a> end", "my text end"},
      {anchor + "><b>bold</b></a>!", "!"},
      {anchor + ">no end", anchor + ">no end"},
      {"<a href=\"http://elsewhere.example/\">x</a>",
       "<a href=\"http://elsewhere.example/\">x</a>"},
      {"a " + anchor + ">t</a> b " + anchor + ">t</a> c", "a t b t c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stripInternalLinks(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

// 51 different anchors, the last one optionally a copy of the third.
std::string manyAnchors(const std::string& opening, std::string_view closing, bool lastCopies) {
  std::string text;
  for (int n = 1; n <= 51; ++n) {
    const int number = n == 51 && lastCopies ? 3 : n;
    text += opening + "p" + std::to_string(number) + "\">t" + std::to_string(number) +
            std::string(closing) + " ";
  }
  return text;
}

TEST(AnchorScans, StopAfterFiftyAnchorsButCopiesGoWithTheirFirst) {
  for (const bool lastCopies : {false, true}) {
    const std::string relative = manyAnchors("<a href=\"", "", lastCopies);
    const std::string absolute = manyAnchors(std::string(kSiteAnchorPrefix), "", lastCopies);
    const std::string lastRelative = lastCopies ? "<a href=\"p3\">t3 " : "<a href=\"p51\">t51 ";
    const std::string lastAbsolute =
        siteAnchor(lastCopies ? "p3" : "p51") + ">t" + (lastCopies ? "3 " : "51 ");
    const std::string firstFifty = absolute.substr(0, absolute.size() - lastAbsolute.size());
    EXPECT_EQ(absolutizeLinks(relative), firstFifty + (lastCopies ? lastAbsolute : lastRelative));

    const std::string linked = manyAnchors(std::string(kSiteAnchorPrefix), "</a>", lastCopies);
    std::string texts;
    for (int n = 1; n <= 50; ++n) {
      texts += "t" + std::to_string(n) + " ";
    }
    texts += lastCopies ? "t3 " : siteAnchor("p51") + ">t51</a> ";
    EXPECT_EQ(stripInternalLinks(linked), texts);
  }
}

TEST(TextCleaning, RandomTextsMatchTheStepByStepRules) {
  const std::vector<std::string_view> tokens = {
      "<",    ">",    "<br>", " ",          "a",    "b",
      "\"",   ":",    "/",    "**",         "&",    "'",
      "\r\n", "\xe9", "\0"sv, "<a href=\"", "</a>", "<a href=\"https://www.oku-diary.example/",
      "<b>",  "x"};
  std::mt19937 random(20240601);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string text = literal::randomTokens(random, tokens, 40);
    const std::string tags = stripTags(text);
    ASSERT_EQ(tags, literal::stripTags(text)) << "stripTags of \"" << text << '"';
    ASSERT_TRUE(tags.empty() || (tags.front() != ' ' && tags.back() != ' '));
    ASSERT_EQ(absolutizeLinks(text), literal::absolutizeLinks(text)) << "in \"" << text << '"';
    ASSERT_EQ(stripInternalLinks(text), literal::stripInternalLinks(text))
        << "in \"" << text << '"';
    const std::string escaped = escapeXml(text);
    ASSERT_EQ(escaped, literal::escapeXml(text)) << "in \"" << text << '"';
    for (const char c : escaped) {
      ASSERT_TRUE(c >= 32 && c <= 126) << "in \"" << text << '"';
    }
  }
}

}  // namespace
}  // namespace jotfeed
