// Unicode's character data as far as readable names need it: general categories, the simple
// lower-case mapping and compatibility decomposition. Taken from utf8proc, which this file alone
// includes.
#pragma once

#include <string>

namespace jotfeed {

// The kind of a character by its general category.
enum class CharacterKind {
  Letter,        // L: upper, lower, title case, modifier and other letters
  DecimalDigit,  // Nd
  Mark,          // M: combining, spacing and enclosing marks
  Other,
};

CharacterKind characterKind(char32_t code);

// Unicode's simple lower-case mapping: one character for one, the character itself when it has
// none.
char32_t simpleLowerCase(char32_t code);

// The compatibility decomposition (NFKD) of `code` without its marks: "é" is "e", "ǆ" is "dz",
// "ŀ" is "l·". A character without a decomposition stands for itself.
std::u32string decomposedWithoutMarks(char32_t code);

}  // namespace jotfeed
