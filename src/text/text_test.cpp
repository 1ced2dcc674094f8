/*
 * Pins the byte-text functions with inputs and expected results, many of them at the edges: empty
 * texts, positions beyond the end, halves, the limits of 32 bits, and bytes next to a range. The
 * table loops use EXPECT, so one failing row does not hide the next, and the message names the
 * input of the row.
 */
#include "text/text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

TEST(ReplaceEvery, WorksLeftToRightAndNeverRescans) {
  struct Case {
    std::string_view text, old, replacement, expected;
  };
  // "aaaa" gives "aa" and not "a", because the two letters put in are not searched again. In
  // "a&b&" the "&" of each "&amp;" is likewise left alone.
  const Case cases[] = {
      {"aaaa", "aa", "a", "aa"}, {"a&b&", "&", "&amp;", "a&amp;b&amp;"},
      {"abc", "x", "y", "abc"},  {"aaa", "aa", "b", "ba"},
      {"", "a", "b", ""},        {"abc", "", "x", "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceEvery(c.text, c.old, c.replacement), c.expected) << "in \"" << c.text << '"';
  }
  EXPECT_EQ(removeEvery("a**TC**b**TC**", "**TC**"), "ab");
}

TEST(FindText, CountsFromOneAndGivesZeroWhenAbsent) {
  EXPECT_EQ(findText("abcabc", "bc", 1), 2);
  EXPECT_EQ(findText("abcabc", "bc", 3), 5);
  EXPECT_EQ(findText("abcabc", "bc", 6), 0);
  EXPECT_EQ(findText("abc", "x", 1), 0);
  EXPECT_EQ(findText("abc", "c", 99), 0);
  EXPECT_EQ(findText("abc", "", 4), 4);
}

TEST(LeadingNumber, ReadsEveryForm) {
  struct Case {
    std::string_view text;
    double expected;
  };
  const Case cases[] = {
      {"25abc", 25}, {"14:05", 14},     {".5", 0.5},       {"-", 0},    {"", 0},
      {"abc", 0},    {"  \t\n 42", 42}, {"-7.25x", -7.25}, {"+3", 3},   {"1E3", 1000},
      {"2D2", 200},  {"2d-1", 0.2},     {"1e", 1},         {"5.", 5},   {"&HFF", 255},
      {"&hff", 255}, {"&O17", 15},      {"&Q17", 15},      {"&17", 15}, {"&B101", 5},
      {"&H", 0},     {"&B102", 2},      {"80.5", 80.5},    {"\r5", 0},  {" -0012", -12},
      {"1 2", 1},    {"0x10", 0},       {"..5", 0},
  };
  for (const Case& c : cases) {
    // Exact comparison of doubles holds even for 0.2, because "2d-1" is converted to the nearest
    // double, as the literal is.
    EXPECT_EQ(leadingNumber(c.text), c.expected) << "for \"" << c.text << '"';
  }
  EXPECT_TRUE(std::isinf(leadingNumber("1e999")));
  EXPECT_EQ(leadingNumber("1e-999"), 0);
  // Ten F digits are 2^40 - 1, more than 32 bits hold but less than 2^53, so a double has it
  // exactly.
  EXPECT_EQ(leadingNumber("&HFFFFFFFFFF"), 1099511627775.0);
}

TEST(RoundWhole, HalvesGoToEvenAndOutOfRangeIsLowest) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  // -2147483647 - 1 spells the lowest 32-bit number, as 2147483648 itself does not fit a 32-bit
  // int. The row for -2147483648.0 is in range, yet gives the same value that marks a number out
  // of range.
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {80.5, 80},
      {99.5, 100},
      {0.49, 0},
      {2147483647.0, 2147483647},
      {2147483647.5, -2147483647 - 1},
      {-2147483648.0, -2147483647 - 1},
      {1e12, -2147483647 - 1},
      {std::numeric_limits<double>::infinity(), -2147483647 - 1},
      {std::nan(""), -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundWhole(c.value), c.expected) << "for " << c.value;
  }
  EXPECT_EQ(wholeNumber("120px"), 120);
}

TEST(TextPiece, CountsEmptyPiecesBetweenSeparators) {
  struct Case {
    std::string_view text, separator;
    int n;
    std::string_view expected;
  };
  const Case cases[] = {
      {"http://host/name", "/", 1, "http:"},
      {"http://host/name", "/", 2, ""},
      {"http://host/name", "/", 3, "host"},
      {"http://host/name", "/", 4, "name"},
      {"http://host/name", "/", 5, ""},
      {"abc", "/", 1, "abc"},
      {"abc", "/", 2, ""},
      {"a - b - c", " - ", 3, "c"},
      {"", ",", 1, ""},
      {" a , b", ",", 2, " b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textPiece(c.text, c.separator, c.n), c.expected)
        << "piece " << c.n << " of \"" << c.text << '"';
  }
}

TEST(PercentEncodedBeyondAscii, EncodesEveryByteAbove127AndNothingElse) {
  EXPECT_EQ(percentEncodedBeyondAscii("caf\xC3\xA9-1.jpg"), "caf%C3%A9-1.jpg");
  EXPECT_EQ(percentEncodedBeyondAscii("\xD0\xB2\x80\xFF"), "%D0%B2%80%FF");
  // 0x7F is the last byte that stays, and the "%" of "%20" is not encoded again.
  EXPECT_EQ(percentEncodedBeyondAscii("a b%20?#&\x7F"), "a b%20?#&\x7F");
  EXPECT_EQ(percentEncodedBeyondAscii(""), "");
}

TEST(SameIgnoringCase, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // '@' and '`', '[' and '{', and 0xC4 and 0xE4 each differ by 0x20, as 'A' and 'a' do, so folding
  // by that bit alone would join them.
  const Case cases[] = {
      {".JPG", ".jpg", true},   {"aZ", "Az", true},  {"", "", true},
      {".jpg", ".jpeg", false}, {"@[", "`{", false},  // the bytes beside A and Z stay apart
      {"\xC4", "\xE4", false},                        // beyond ASCII nothing folds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << '"' << c.a << "\" \"" << c.b << '"';
  }
}

TEST(TextPrimitives, TrimLowerKeepDropAndNumbers) {
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks("\ta "), "\ta");
  EXPECT_EQ(trimBlanks("   "), "");
  EXPECT_EQ(lowerCase("AbZ\xC4\xE9["), "abz\xC4\xE9[");
  EXPECT_EQ(keepOnly("a-B c!", "abc "), "a c");
  // The lengths are given because a literal turned into a string without one would end at its
  // first zero byte.
  EXPECT_EQ(dropAll(std::string("a\0b\x01", 4), std::string("\0\x01", 2)), "ab");
  EXPECT_EQ(numberText(0), "0");
  EXPECT_EQ(numberText(12), "12");
  EXPECT_EQ(numberText(-5), "-5");
  EXPECT_EQ(textRange("abcdef", 2, 4), "bcd");
  EXPECT_EQ(textRange("abc", 2, 10), "bc");
  EXPECT_EQ(textRange("abc", 5, 10), "");
  EXPECT_EQ(textFrom("Date: 2008", 7), "2008");
  EXPECT_EQ(textFrom("Date:", 7), "");
}

}  // namespace
}  // namespace jotfeed
