/*
 * Searches, cuts, filters and converts texts byte by byte, with no state kept between calls.
 * Functions that take positions turn them from 1-based to 0-based and check them against the size
 * before they touch the text. Whole numbers pass through a chain: wholeNumber calls leadingNumber,
 * which hands the text to readBasedNumber after an "&" and otherwise to readDecimalNumber, and
 * roundWhole then brings the double into 32 bits. lowerCaseByte is the one case rule behind both
 * lowerCase and sameIgnoringCase.
 */
#include "text/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace jotfeed {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Value of `c` as a digit of `base`, or -1.
int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// Expects at to be the position after the "&". Without a base letter the character there is
// already the first octal digit, so "17" gives 1 * 8 + 7 = 15.
double readBasedNumber(std::string_view text, std::size_t at) {
  int base = 8;
  if (at < text.size()) {
    switch (text[at]) {
      case 'H':
      case 'h':
        base = 16;
        ++at;
        break;
      case 'B':
      case 'b':
        base = 2;
        ++at;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        ++at;
        break;
      default:
        break;
    }
  }
  double value = 0;
  for (; at < text.size(); ++at) {
    const int digit = digitValue(text[at], base);
    if (digit < 0) {
      break;
    }
    value = value * base + digit;
  }
  return value;
}

// from_chars takes no leading "+" and knows no D exponent, so the sign is kept apart and the
// exponent letter is rewritten: "2d-1" is collected as "2e-1" and gives 0.2.
double readDecimalNumber(std::string_view text, std::size_t at) {
  // Collect the longest prefix that forms a number, then let from_chars convert it exactly.
  std::string number;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::size_t digits = 0;
  while (at < text.size() && isDigit(text[at])) {
    number += text[at++];
    ++digits;
  }
  if (at < text.size() && text[at] == '.') {
    std::size_t fraction = 0;
    std::size_t next = at + 1;
    std::string part = ".";
    while (next < text.size() && isDigit(text[next])) {
      part += text[next++];
      ++fraction;
    }
    // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
    if (fraction > 0 || digits > 0) {
      number += part;
      digits += fraction;
      at = next;
    }
  }
  if (digits == 0) {
    return 0;
  }
  if (at < text.size() &&
      (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    std::size_t next = at + 1;
    std::string exponent = "e";
    if (next < text.size() && (text[next] == '+' || text[next] == '-')) {
      exponent += text[next++];
    }
    std::size_t exponentDigits = 0;
    while (next < text.size() && isDigit(text[next])) {
      exponent += text[next++];
      ++exponentDigits;
    }
    // An exponent without digits is left out, so "1e" reads as 1.
    if (exponentDigits > 0) {
      number += exponent;
    }
  }
  if (number.front() == '.') {
    number.insert(number.begin(), '0');
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large becomes infinite, too small becomes zero.
    const bool tiny = number.find("e-") != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  (void)end;
  return negative ? -value : value;
}

}  // namespace

int findText(std::string_view text, std::string_view sought, int start) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  // A start one past the end is allowed: an empty sought text is found there, so start 4 in "abc"
  // gives 4.
  if (from > text.size()) {
    return 0;
  }
  const std::size_t at = text.find(sought, from);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

bool containsText(std::string_view text, std::string_view sought) {
  return text.find(sought) != std::string_view::npos;
}

std::string replaceEvery(std::string_view text, std::string_view old,
                         std::string_view replacement) {
  // An empty old text would be found again at the same place for ever, since done would not
  // advance.
  if (old.empty()) {
    return std::string(text);
  }
  std::string result;
  std::size_t done = 0;
  std::size_t at = text.find(old);
  if (at == std::string_view::npos) {
    return std::string(text);
  }
  result.reserve(text.size());
  while (at != std::string_view::npos) {
    result.append(text, done, at - done);
    result.append(replacement);
    // The search resumes behind the match in the original text, so replacements are not searched:
    // "aaa" with "aa" to "b" gives "b" and then the leftover "a".
    done = at + old.size();
    at = text.find(old, done);
  }
  result.append(text, done);
  return result;
}

std::string removeEvery(std::string_view text, std::string_view old) {
  return replaceEvery(text, old, "");
}

std::string keepOnly(std::string_view text, std::string_view set) {
  bool keep[256] = {};
  for (const char c : set) {
    // char may be signed, so the cast keeps bytes above 127 from indexing before the table.
    keep[static_cast<unsigned char>(c)] = true;
  }
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (keep[static_cast<unsigned char>(c)]) {
      result += c;
    }
  }
  return result;
}

std::string dropAll(std::string_view text, std::string_view set) {
  bool drop[256] = {};
  for (const char c : set) {
    drop[static_cast<unsigned char>(c)] = true;
  }
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (!drop[static_cast<unsigned char>(c)]) {
      result += c;
    }
  }
  return result;
}

std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

namespace {

char lowerCaseByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string lowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = lowerCaseByte(c);
  }
  return result;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerCaseByte(a[i]) != lowerCaseByte(b[i])) {
      return false;
    }
  }
  return true;
}

std::string textRange(std::string_view text, int from, int to) {
  if (from < 1) {
    from = 1;
  }
  if (to < from || static_cast<std::size_t>(from) > text.size()) {
    return {};
  }
  const std::size_t begin = static_cast<std::size_t>(from - 1);
  // substr shortens a length that runs past the end: 2 to 10 of "abc" asks for 9 bytes and gets
  // "bc".
  return std::string(text.substr(begin, static_cast<std::size_t>(to - from + 1)));
}

std::string textFrom(std::string_view text, int from) {
  if (from < 1) {
    from = 1;
  }
  if (static_cast<std::size_t>(from) > text.size()) {
    return {};
  }
  return std::string(text.substr(static_cast<std::size_t>(from - 1)));
}

double leadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) {
    ++at;
  }
  if (at < text.size() && text[at] == '&') {
    return readBasedNumber(text, at + 1);
  }
  return readDecimalNumber(text, at);
}

std::int32_t roundWhole(double value) {
  constexpr std::int32_t kOutOfRange = std::numeric_limits<std::int32_t>::min();
  // NaN fails both comparisons below and would reach the cast, so it is caught first.
  if (std::isnan(value)) {
    return kOutOfRange;
  }
  // nearbyint rounds halves to even in the default rounding mode.
  const double rounded = std::nearbyint(value);
  // The range is tested after rounding: 2147483647.5 rounds to 2147483648 and is rejected. Casting
  // a value outside the range would be undefined.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) {
    return kOutOfRange;
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t wholeNumber(std::string_view text) {
  return roundWhole(leadingNumber(text));
}

std::string textPiece(std::string_view text, std::string_view separator, int n) {
  // An empty separator would leave begin where it is, so the whole text counts as piece 1 and
  // there are no others.
  if (n < 1 || separator.empty()) {
    return n == 1 ? std::string(text) : std::string();
  }
  std::size_t begin = 0;
  for (int piece = 1; piece < n; ++piece) {
    const std::size_t at = text.find(separator, begin);
    if (at == std::string_view::npos) {
      return {};
    }
    begin = at + separator.size();
  }
  // Here begin stands at the wanted piece: for piece 3 of "a - b - c" it went from 0 to 4 to 8.
  // The last piece has no separator behind it and runs to the end.
  const std::size_t end = text.find(separator, begin);
  return std::string(text.substr(begin, end == std::string_view::npos ? text.npos : end - begin));
}

std::string percentEncodedBeyondAscii(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0xF];
    }
  }
  return encoded;
}

std::string numberText(std::int64_t value) {
  // The longest result, the lowest 64-bit number, takes 20 characters with its sign. to_chars
  // writes no terminating zero, so the end comes from result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace jotfeed
