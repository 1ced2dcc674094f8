#include "images/picture_stem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text/characters.h"
#include "text/unicode_letters.h"

namespace jotfeed {

namespace {

constexpr std::size_t kStemCharacters = 40;

// Latin-1 Supplement, Latin Extended-A and -B, and Latin Extended Additional: their letters are
// Latin letters with marks, written in a name as the Latin letters.
bool isLatinBlock(char32_t code) {
  return (code >= 0xC0 && code <= 0x24F) || (code >= 0x1E00 && code <= 0x1EFF);
}

// Latin letters that no decomposition takes to ASCII letters.
std::u32string_view fixedLatinLetters(char32_t code) {
  static constexpr std::pair<char32_t, std::u32string_view> kLetters[] = {
      {U'ß', U"ss"}, {U'ẞ', U"ss"}, {U'æ', U"ae"}, {U'Æ', U"ae"}, {U'œ', U"oe"}, {U'Œ', U"oe"},
      {U'ø', U"o"},  {U'Ø', U"o"},  {U'đ', U"d"},  {U'Đ', U"d"},  {U'ð', U"d"},  {U'Ð', U"d"},
      {U'ł', U"l"},  {U'Ł', U"l"},  {U'þ', U"th"}, {U'Þ', U"th"}, {U'ı', U"i"}};
  for (const auto& [letter, ascii] : kLetters) {
    if (letter == code) {
      return ascii;
    }
  }
  return {};
}

// The title's characters, read as feeds read them, with each Latin-block character written as
// its letters without marks.
std::u32string foldedCharacters(std::string_view title) {
  std::u32string folded;
  for (std::size_t at = 0; at < title.size();) {
    const TextCharacter character = readCharacter(title, at);
    at += character.length;
    if (isLeftOutCharacter(character.code)) {
      continue;
    }
    if (!isLatinBlock(character.code)) {
      folded += character.code;
    } else if (const std::u32string_view fixed = fixedLatinLetters(character.code);
               !fixed.empty()) {
      folded += fixed;
    } else {
      // A decomposition may end in a letter of the fixed list: "ǣ" is "æ" with a macron.
      for (const char32_t part : decomposedWithoutMarks(character.code)) {
        const std::u32string_view partFixed = fixedLatinLetters(part);
        folded += partFixed.empty() ? std::u32string_view(&part, 1) : partFixed;
      }
    }
  }
  return folded;
}

// The characters that stay in a stem, lower-cased, blanks included: ASCII letters, digits and
// blanks; letters and decimal digits beyond ASCII and beyond the Latin blocks; and marks right
// after those, so that vowel signs and points stay on their letters.
std::u32string keptCharacters(std::string_view title) {
  std::u32string kept;
  bool afterKeptBeyondLatin = false;
  for (const char32_t original : foldedCharacters(title)) {
    const char32_t code = simpleLowerCase(original);
    bool keep = false;
    bool beyondLatin = false;
    if (code < 0x80) {
      keep = (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') || code == ' ';
    } else if (!isLatinBlock(code)) {
      const CharacterKind kind = characterKind(code);
      keep = kind == CharacterKind::Letter || kind == CharacterKind::DecimalDigit ||
             (kind == CharacterKind::Mark && afterKeptBeyondLatin);
      beyondLatin = keep;
    }
    if (keep) {
      kept += code;
    }
    afterKeptBeyondLatin = beyondLatin;
  }
  return kept;
}

}  // namespace

std::string makePictureStem(std::string_view title) {
  const std::u32string kept = keptCharacters(title);
  const std::size_t first = kept.find_first_not_of(U' ');
  std::string stem;
  if (first == std::u32string::npos) {
    return stem;
  }
  const std::size_t end = kept.find_last_not_of(U' ') + 1;
  for (std::size_t at = first; at < end && at - first < kStemCharacters; ++at) {
    appendUtf8(stem, kept[at] == U' ' ? U'-' : kept[at]);
  }
  return stem;
}

}  // namespace jotfeed
