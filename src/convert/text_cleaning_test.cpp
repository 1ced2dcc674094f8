/*
 * Holds the text cleaners to two kinds of check. Tables of short texts have the wanted result
 * written out beside them, while long and random texts are compared with the step-by-step
 * functions in `literal` or read back through readXmlText. The byte and character tests draw from
 * generators with fixed seeds by plain remainders, so a text that fails comes up again on the next
 * run. Anchor cases build their expected side from kSiteAnchorPrefix, which keeps the site's
 * address out of the tables.
 */
#include "convert/text_cleaning.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/literal_conversion.h"
#include "support/xml_text.h"

namespace jotfeed {
namespace {

using namespace std::literals;

// Both are std::string and not C strings, because some texts hold a zero byte: "nul\0byte"s has
// eight bytes, where a C string would end after "nul".
struct Case {
  std::string text, expected;
};

// The result stops after the quote that closes the address, so a case adds ">" or further
// attributes itself. The address goes in without a leading slash: siteAnchor("pics/a.jpg") is what
// the link " /pics/a.jpg " turns into.
std::string siteAnchor(std::string_view address) {
  return std::string(kSiteAnchorPrefix) + std::string(address) + "\"";
}

TEST(EscapeXml, WritesEntitiesAndDropsControlBytes) {
  // An entity already in the text is escaped once more, so "&amp;" gives "&amp;amp;". Line ends
  // and tabs go without a space in their place, which joins the words around them: "line
  // one\r\nline two" becomes "line oneline two".
  const Case cases[] = {
      {"Tom & \"Jerry\" <3 it's", "Tom &amp; &quot;Jerry&quot; &lt;3 it&apos;s"},
      {"a > b", "a &gt; b"},
      {"&amp;", "&amp;amp;"},
      {"line one\r\nline two\r\n", "line oneline two"},
      {"caf\xe9 \x7f\x80\xff!", "caf\xC3\xA9 \xE2\x82\xAC\xC3\xBF!"},
      {"tab\there", "tabhere"},
      {"nul\0byte"s, "nulbyte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeXml(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

TEST(EscapeXml, KeepsUtf8AndWritesOtherBytesAsTheirWindows1252LettersInUtf8) {
  // Some literals are split before an "a" or "b" because a hex escape takes in every hex digit
  // that follows; "\x9Da" would be one number too large for a char. As an example of the rule, E6
  // 9D lacks its third byte, so each byte stands alone: E6 becomes the two bytes C3 A6, and 9D,
  // unnamed in Windows-1252, is left out. C2 0D 85 loses its 0D first, the rest joins to U+0085, a
  // C1 control, and nothing remains.
  const Case cases[] = {
      // UTF-8 of 2, 3 and 4 bytes stays; Windows-1252 bytes become UTF-8
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\xE6\x9D\xB1", "\xE6\x9D\xB1"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC3 ", "\xC3\x83 "},
      {"a&b\x80", "a&amp;b\xE2\x82\xAC"},
      {"\xD0\x96\xE2\x82\xAC\xF0\x90\x8D\x88", "\xD0\x96\xE2\x82\xAC\xF0\x90\x8D\x88"},
      {"\xC2\xA0\xF4\x8F\xBF\xBF\xEF\xBF\xBD", "\xC2\xA0\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},
      {"\x80\x8E\x9F\xA0\xFF", "\xE2\x82\xAC\xC5\xBD\xC5\xB8\xC2\xA0\xC3\xBF"},
      {"Z\xFCrich & Z\xC3\xBCrich", "Z\xC3\xBCrich &amp; Z\xC3\xBCrich"},
      // Longer forms than needed, surrogates and numbers past U+10FFFF: every byte on its own
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
      {"\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\xBF\xC2\xBF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xE2\x82\xAC\xE2\x82\xAC"},
      {"\xF5\xF8\xFE\xFF", "\xC3\xB5\xC3\xB8\xC3\xBE\xC3\xBF"},
      // Cut short, or broken by a character that is no continuation
      {"\xE6\x9D", "\xC3\xA6"},
      {"\xE6\x9D"
       "a",
       "\xC3\xA6"
       "a"},
      {"\xF0\x9F\x98", "\xC3\xB0\xC5\xB8\xCB\x9C"},
      {"\xE6\xC3\xA9", "\xC3\xA6\xC3\xA9"},
      {"\xC3&\xA9", "\xC3\x83&amp;\xC2\xA9"},
      {"\xA9\xBF", "\xC2\xA9\xC2\xBF"},
      // Control bytes go first, so a sequence they split is still one character
      {"\xC3\r\n\xA9", "\xC3\xA9"},
      {"\xE6\0\x9D\x7F\xB1"s, "\xE6\x9D\xB1"},
      {"\xE6\x01\x9D"
       "a",
       "\xC3\xA6"
       "a"},
      // Left out: C1 controls, U+FFFE, U+FFFF and the bytes Windows-1252 leaves unnamed
      {"a\xC2\x80\xC2\x85\xC2\x9F"
       "b",
       "ab"},
      {"a\xEF\xBF\xBE\xEF\xBF\xBF"
       "b",
       "ab"},
      {"a\x81\x8D\x8F\x90\x9D"
       "b",
       "ab"},
      {"\xC2\r\x85", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeXml(c.text), c.expected) << "in \"" << c.text << '"';
  }
}

// What the escaping of `text` reads as, checked against the plain steps and against an XML
// reader: UTF-8 that a parser reads back as the characters the rule gives.
void expectFeedText(const std::string& text) {
  const std::string escaped = escapeXml(text);
  // A failed ASSERT leaves this helper, not the test that called it, so the caller's loop goes on
  // with its next text. Within the helper it keeps `*read` from being reached when the reader
  // refused the text.
  ASSERT_EQ(escaped, literal::escapeXml(text)) << "in \"" << text << '"';
  const std::optional<std::u32string> read = readXmlText(escaped);
  ASSERT_TRUE(read.has_value()) << escaped;
  ASSERT_TRUE(*read == literal::feedCharacters(text)) << "in \"" << text << '"';
}

TEST(EscapeXml, AnyBytesReadBackAsTheCharactersTheRuleGives) {
  std::mt19937 random(20261217);
  // Bytes drawn mostly from those that start, continue or break a sequence.
  const std::string_view often = "\xC2\xC3\xE0\xE6\xED\xEF\xF0\xF4\x80\x9F\xA0\xBF\xBE\r&a";
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
      // About half of the bytes come from `often`; the others are the low eight bits of a random
      // number, so zero and all other byte values can turn up as well. Lengths run from 0 to 23,
      // the empty text included.
      text += random() % 2 == 0 ? often[random() % often.size()] : static_cast<char>(random());
    }
    expectFeedText(text);
  }
}

TEST(EscapeXml, UnicodeTextKeepsEveryCharacterAFeedMayHold) {
  std::mt19937 random(42);
  // Mostly the two sides of a limit: 0x7F and 0x80 where UTF-8 goes from one byte to two, 0x7FF
  // and 0x800 from two to three, 0xFFFF and 0x10000 from three to four, and 0xD7FF and 0xE000
  // around the surrogates.
  const char32_t edges[] = {0x0,    0x1F,   0x7F,   0x80,   0x9F,   0xA0,    0x7FF,    0x800,
                            0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10FFFF, U'&'};
  for (int iteration = 0; iteration < 5000; ++iteration) {
    std::string text;
    std::u32string kept;
    for (int i = 0; i < 12; ++i) {
      char32_t code = 0;
      // Four ranges with equal chances keep short characters frequent. Drawn evenly from all
      // 0x110000 numbers, one below 0x80 would come up about once in 8704 draws.
      switch (random() % 4) {
        case 0:
          code = edges[random() % std::size(edges)];
          break;
        case 1:
          code = random() % 0x80;
          break;
        case 2:
          code = random() % 0x10000;
          break;
        default:
          code = random() % 0x110000;
      }
      if (code >= 0xD800 && code <= 0xDFFF) {
        continue;  // no character: UTF-8 cannot hold it
      }
      // Added even when the character is to be left out, since escapeXml has to be the one that
      // removes it; `kept` then holds what should survive. The text is valid UTF-8 throughout, so
      // no byte is read as Windows-1252 here.
      text += literal::utf8Of(code);
      const bool leftOut = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) ||
                           code == 0xFFFE || code == 0xFFFF;
      if (!leftOut) {
        kept += code;
      }
    }
    // The reader turns entities back into characters, so an "&" compares as one character with
    // `kept`, which is not escaped.
    const std::optional<std::u32string> read = readXmlText(escapeXml(text));
    ASSERT_TRUE(read.has_value()) << escapeXml(text);
    ASSERT_TRUE(*read == kept) << "in \"" << text << '"';
  }
}

TEST(WriteEscapedXml, PiecesJoinToTheEscapedTextWithoutHoldingItWhole) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  // Runs of every length around the piece size, each followed by bytes that are written
  // otherwise, so that entities, references and skipped bytes meet the end of a piece.
  std::string mixed;
  // The lengths step by 7919 and wrap at 65539: 0, 7919, 15838 and so on, at most two bytes more
  // than a piece. Each run thus moves the special bytes to another distance from the end of a
  // piece.
  for (std::size_t n = 0; mixed.size() < 5 * kPiece; ++n) {
    mixed += std::string(n * 7919 % (kPiece + 3), 'x');
    mixed += "<\xC3\xA9\x01\xF0\x9F\x98\x80&\xE9\x02\xC3\x01\xA9";
  }
  std::string entities;
  // Three turns escape to 5, 7 and 3 bytes, so the whole comes to 200000 bytes, more than three
  // pieces, with hardly a stretch that can be passed on unchanged.
  for (int n = 0; n < 40000; ++n) {
    entities += n % 3 == 0 ? "&" : n % 3 == 1 ? "\"a" : "\xE2\x82\xAC";
  }
  const std::string texts[] = {"", "a & b", std::string(3 * kPiece + 5, 'p'), entities, mixed};
  for (const std::string& text : texts) {
    std::string joined;
    bool allFit = true;
    int count = 0;
    // The piece is appended during the call, and no view of it is kept for later.
    writeEscapedXml(text, [&](std::string_view piece) {
      ++count;
      joined += piece;
      // A piece may be longer than kPiece when it begins inside `text` itself, for then it is a
      // view of the source and takes no buffer. The long run of "p" can be handed over whole in
      // that way.
      const bool inText = piece.data() >= text.data() && piece.data() < text.data() + text.size();
      allFit = allFit && !piece.empty() && (piece.size() <= kPiece || inText);
    });
    EXPECT_EQ(joined, escapeXml(text)) << "for a text of " << text.size() << " bytes";
    EXPECT_TRUE(allFit) << "for a text of " << text.size() << " bytes";
    // The empty text must make no call at all, and each of the others at least one.
    EXPECT_EQ(count == 0, text.empty());
  }
}

TEST(StripControlChars, RemovesBytes0To31And127Only) {
  std::string every;
  // The counter is an int because a byte-sized one would wrap to 0 before reaching 256, and the
  // loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  std::string kept;
  for (int byte = 32; byte < 256; ++byte) {
    if (byte != 127) {
      kept += static_cast<char>(byte);
    }
  }
  EXPECT_EQ(stripControlChars(every), kept);
  EXPECT_EQ(stripControlChars(every), kept);  // the set is reused on the second call
}

TEST(StripTags, CutsOneTagAtATimeAsTheRuleSays) {
  // A tag runs from its "<" through the next ">", whatever stands between: "a<b<c>d>e" loses
  // "<b<c>" and keeps the later ">". One that is still open takes the rest of the text, so "x<y"
  // leaves "x". In "x<<i>b" the first "<" stands before another "<" and is text, and it stays text
  // when the cut brings it in front of the "b". Spaces at the ends are trimmed, tabs are not.
  const Case cases[] = {
      {"Hello <i>World</i>", "Hello World"},
      {"a<b>c", "ac"},
      {"x<br>y", "x y"},
      {"<b", ""},
      {"x<y", "x"},
      {"<a>>x", ">x"},
      {"  plain text  ", "plain text"},
      {"\tplain\t", "\tplain\t"},
      {"", ""},
      {"<!-- note -->x", "x"},
      {"</i>x", "x"},
      // After the first tag, a text whose only tag bracket stands first is left as it is.
      {"<a><x<y", "<x<y"},
      {"<a>>x>y", ">x>y"},
      {"<x<y", ""},
      {"<BR>x", "x"},
      {"<b>bold</b> and <i>it</i> ", "bold and it"},
      // A "<" before anything but an ASCII letter, "/" or "!" opens no tag, and a ">" with no
      // open tag before it closes none: both are text, wherever cutting leaves them.
      {"Tom & Jerry <3 cats", "Tom & Jerry <3 cats"},
      {"Tom & Jerry <3 \"Zitate\"", "Tom & Jerry <3 \"Zitate\""},
      {"one > two", "one > two"},
      {"a <= b", "a <= b"},
      {"1 < 2 > 0", "1 < 2 > 0"},
      {">x>y", ">x>y"},
      {"a<b<c>d>e", "ad>e"},
      {"<<br>>", "< >"},
      {"x<<i>b", "x<b"},
      {"<3 <b>love</b>", "<3 love"},
      {"\xE9<\xE9>", "\xE9<\xE9>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stripTags(c.text), c.expected) << "in \"" << c.text << '"';
    // The step-by-step version has to pass the same table, since the random test further down
    // takes its answers as the measure.
    EXPECT_EQ(literal::stripTags(c.text), c.expected) << "literal, in \"" << c.text << '"';
  }
}

TEST(StripTags, TakesAMillionTagsWithoutDeepening) {
  std::string title;
  for (int n = 0; n < 1000000; ++n) {
    title += "<b>";
  }
  // Two million tags are cut here; a function that called itself once per tag would need as many
  // stack frames. What remains is " x y", and the trim takes the leading space.
  EXPECT_EQ(stripTags(title + " x " + title + "y"), "x y");
}

TEST(ReplaceForumLinks, ReplacesTheFirstCodeAndItsCopies) {
  // The first code found decides which text is replaced: with "**F-LINK:a**" in front, both its
  // copies go and "**F-LINK:b**" stays. A code that is not closed is left alone, while one with an
  // empty name counts.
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
  // Spaces around the address and one leading slash are dropped, so "//x" keeps its second slash.
  // An address with a colon stays as it is, and the match is by case: "<A HREF=" is no link here.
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
  // An anchor without its "</a>" stays whole, address included. Where the link text begins with a
  // tag, as in "<b>bold</b>", nothing of it is kept.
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
    // `opening` has to end inside the open address, because the number and the closing quote
    // follow directly: "<a href=\"" gives "<a href=\"p1\">t1 " for the first anchor.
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
    // Cuts the last anchor off by its length, so `lastAbsolute` must match the end of `absolute`
    // byte for byte, the trailing space included.
    const std::string firstFifty = absolute.substr(0, absolute.size() - lastAbsolute.size());
    // The 51st anchor is past the limit and stays relative, unless it equals the third: replacing
    // that one replaces its copies wherever they stand.
    EXPECT_EQ(absolutizeLinks(relative), firstFifty + (lastCopies ? lastAbsolute : lastRelative));

    const std::string linked = manyAnchors(std::string(kSiteAnchorPrefix), "</a>", lastCopies);
    std::string texts;
    for (int n = 1; n <= 50; ++n) {
      texts += "t" + std::to_string(n) + " ";
    }
    // The same limit seen from the other side: the copy of the third loses its link, and a 51st of
    // its own keeps both the anchor and "</a>".
    texts += lastCopies ? "t3 " : siteAnchor("p51") + ">t51</a> ";
    EXPECT_EQ(stripInternalLinks(linked), texts);
  }
}

TEST(TextCleaning, RandomTextsMatchTheStepByStepRules) {
  // Few and short tokens, mostly the marks the cleaners search for, make equal anchors and broken
  // tags frequent. The zero byte needs the sv suffix; made from a plain literal, its view would be
  // empty.
  const std::vector<std::string_view> tokens = {
      "<",    ">",    "<br>", " ",          "a",    "b",
      "\"",   ":",    "/",    "**",         "&",    "'",
      "\r\n", "\xe9", "\0"sv, "<a href=\"", "</a>", "<a href=\"https://www.oku-diary.example/",
      "<b>",  "x",    "<3",   "!",          "="};
  std::mt19937 random(20240601);
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string text = literal::randomTokens(random, tokens, 40);
    const std::string tags = stripTags(text);
    ASSERT_EQ(tags, literal::stripTags(text)) << "stripTags of \"" << text << '"';
    // The empty check comes first because front() and back() need at least one character.
    ASSERT_TRUE(tags.empty() || (tags.front() != ' ' && tags.back() != ' '));
    ASSERT_EQ(absolutizeLinks(text), literal::absolutizeLinks(text)) << "in \"" << text << '"';
    ASSERT_EQ(stripInternalLinks(text), literal::stripInternalLinks(text))
        << "in \"" << text << '"';
    const std::string escaped = escapeXml(text);
    ASSERT_EQ(escaped, literal::escapeXml(text)) << "in \"" << text << '"';
    ASSERT_TRUE(readXmlText(escaped).has_value()) << "in \"" << text << '"';
  }
}

}  // namespace
}  // namespace jotfeed
