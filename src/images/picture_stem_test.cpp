#include "images/picture_stem.h"

#include <string>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

struct Case {
  std::string title, stem;
};

void expectStems(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(makePictureStem(c->title), c->stem) << "title \"" << c->title << '"';
  }
}

TEST(MakePictureStem, LatinLettersLoseTheirMarksAndOtherScriptsStay) {
  const Case cases[] = {
      {"\xC3\x89t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
       "al",
       "ete-a-montreal"},                                  // Été à Montréal
      {"Caf\xC3\xA9 in Z\xC3\xBCrich", "cafe-in-zurich"},  // Café in Zürich
      {"\xD0\x92\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0", "\xD0\xB2\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE6\xA1\x9C",  // 東京の桜
       "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE6\xA1\x9C"},
      {"Stra\xC3\x9F"
       "e",
       "strasse"},
      // «Été à Montréal : « la fête »»: punctuation goes, its blanks stay
      {"\xC3\x89t\xC3\xA9 \xC3\xA0 Montr\xC3\xA9"
       "al : \xC2\xAB la f\xC3\xAAte \xC2\xBB",
       "ete-a-montreal---la-fete"},
      // Decompositions: Ä, ŝ, ǆ, İ, ǅ
      {"\xC3\x84 \xC5\x9D \xC7\x86 \xC4\xB0 \xC7\x85", "a-s-dz-i-dz"},
      // The same title saved as Windows-1252, and one that mixes both
      {"Caf\xE9 cr\xE8me et d\xE9j\xE0 vu", "cafe-creme-et-deja-vu"},
      {"Gr\xC3\xBC\xDF"
       "e",
       "grusse"},
      // A title of ASCII only keeps its letters, digits and blanks, lower-cased
      {"My Day at the Zoo!", "my-day-at-the-zoo"},
      {"  A  b  ", "a--b"},
  };
  expectStems(std::begin(cases), std::end(cases));
}

TEST(MakePictureStem, FixedLettersMarksAndWhatIsDropped) {
  const Case cases[] = {
      // ß ẞ æ Æ œ Œ ø Ø đ Đ ð Ð ł Ł þ Þ ı
      {"\xC3\x9F\xE1\xBA\x9E\xC3\xA6\xC3\x86\xC5\x93\xC5\x92\xC3\xB8\xC3\x98\xC4\x91\xC4\x90"
       "\xC3\xB0\xC3\x90\xC5\x82\xC5\x81\xC3\xBE\xC3\x9E\xC4\xB1",
       "ssssaeaeoeoeooddddllththi"},
      // Latin-block letters still not ASCII go (ħ, ŋ); ə, beyond those blocks, stays
      {"\xC4\xA7\xC5\x8B\xC9\x99", "\xC9\x99"},
      // Marks stay on letters of other scripts (हिंदी, שָׁלוֹם) but not on ASCII (e + U+0301)
      {"\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80",
       "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80"},
      {"\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D",
       "\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D"},
      {"e\xCC\x81 \xCC\x81x", "e-x"},
      // Greek: each letter lower-cased by itself, so a capital final sigma gives σ (ΟΔΟΣ, Οδός)
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"},
      {"\xCE\x9F\xCE\xB4\xCF\x8C\xCF\x82", "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82"},
      // Hangul syllables stay whole: 서울의 봄
      {"\xEC\x84\x9C\xEC\x9A\xB8\xEC\x9D\x98 \xEB\xB4\x84",
       "\xEC\x84\x9C\xEC\x9A\xB8\xEC\x9D\x98-\xEB\xB4\x84"},
      // Digits of other scripts stay (٣, ３); emoji, symbols and C1 controls go
      {"\xD9\xA3 \xEF\xBC\x93", "\xD9\xA3-\xEF\xBC\x93"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x8C\xB8 \xE2\x82\xAC", ""},
      {"a\xC2\x85\x81"
       "b\x80",
       "ab"},
  };
  expectStems(std::begin(cases), std::end(cases));
}

TEST(MakePictureStem, KeepsFortyCharactersWhateverTheirBytes) {
  const std::string a39(39, 'a');
  const Case cases[] = {
      // The 40th character is a letter of three bytes; the 41st goes whole.
      {a39 + "\xE6\x9D\xB1\xE4\xBA\xAC", a39 + "\xE6\x9D\xB1"},
      {a39 + "\xC3\xA9\xC3\xA9", a39 + "e"},
      {a39 + "\xE9\xE9", a39 + "e"},
      {a39 + " b", a39 + "-"},
      {std::string(45, 'x'), std::string(40, 'x')},
  };
  expectStems(std::begin(cases), std::end(cases));
  // Forty Russian letters make a stem of eighty bytes.
  std::string russian;
  for (int i = 0; i < 50; ++i) {
    russian += "\xD0\x96";
  }
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    expected += "\xD0\xB6";
  }
  EXPECT_EQ(makePictureStem(russian), expected);
}

}  // namespace
}  // namespace jotfeed
