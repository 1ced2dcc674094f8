/*
 * Checks character kinds, lower-case mapping and decomposition on characters that are easy to get
 * wrong, such as modifier letters, superscript digits and letters with two marks.
 */
#include "text/unicode_letters.h"

#include <string>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

TEST(UnicodeLetters, KindsLowerCaseAndDecompositionsAreUnicodes) {
  EXPECT_EQ(characterKind(U'a'), CharacterKind::Letter);
  EXPECT_EQ(characterKind(U'東'), CharacterKind::Letter);
  EXPECT_EQ(characterKind(U'ʼ'), CharacterKind::Letter);  // a modifier letter
  EXPECT_EQ(characterKind(U'٣'), CharacterKind::DecimalDigit);
  EXPECT_EQ(characterKind(U'²'), CharacterKind::Other);  // a digit, but not a decimal one
  EXPECT_EQ(characterKind(U'\u0301'), CharacterKind::Mark);
  EXPECT_EQ(characterKind(U'\u0902'), CharacterKind::Mark);
  EXPECT_EQ(characterKind(U'😀'), CharacterKind::Other);
  EXPECT_EQ(characterKind(U'«'), CharacterKind::Other);

  EXPECT_EQ(simpleLowerCase(U'Ж'), U'ж');
  EXPECT_EQ(simpleLowerCase(U'Σ'), U'σ');  // never the final form: one character by itself
  // The full mapping of U+0130 is "i" with a combining dot; the simple one gives a single
  // character.
  EXPECT_EQ(simpleLowerCase(U'İ'), U'i');
  EXPECT_EQ(simpleLowerCase(U'ß'), U'ß');
  EXPECT_EQ(simpleLowerCase(U'東'), U'東');

  EXPECT_EQ(decomposedWithoutMarks(U'é'), U"e");
  EXPECT_EQ(decomposedWithoutMarks(U'Ǆ'), U"DZ");
  EXPECT_EQ(decomposedWithoutMarks(U'ẫ'), U"a");
  EXPECT_EQ(decomposedWithoutMarks(U'ħ'), U"ħ");
  // The syllable splits into two jamo, which are letters and not marks, so both stay.
  EXPECT_EQ(decomposedWithoutMarks(U'가'), U"\u1100\u1161");
}

}  // namespace
}  // namespace jotfeed
