/*
 * Answers questions about one code point at a time from utf8proc's tables: its kind, its lower
 * case, and its decomposition without marks. The functions do not call each other; they convert
 * between char32_t and the library's signed code type.
 */
#include "text/unicode_letters.h"

#include <iterator>
#include <string>
#include <utf8proc.h>

namespace jotfeed {

CharacterKind characterKind(char32_t code) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return CharacterKind::Letter;
    case UTF8PROC_CATEGORY_ND:
      return CharacterKind::DecimalDigit;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return CharacterKind::Mark;
    default:
      return CharacterKind::Other;
  }
}

char32_t simpleLowerCase(char32_t code) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code)));
}

std::u32string decomposedWithoutMarks(char32_t code) {
  // No character decomposes into more than 18 code points.
  utf8proc_int32_t parts[32];
  int boundary = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(code), parts, static_cast<utf8proc_ssize_t>(std::size(parts)),
      static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK),
      &boundary);
  // A negative count is an error, and one above the array size means the parts did not fit, so the
  // loop below must not run on either.
  if (count < 0 || count > static_cast<utf8proc_ssize_t>(std::size(parts))) {
    return std::u32string(1, code);
  }
  // A mark given on its own is stripped, which leaves a count of 0 and an empty result.
  std::u32string result;
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    result += static_cast<char32_t>(parts[i]);
  }
  return result;
}

}  // namespace jotfeed
