// The plain reading of bytes as characters, written from the definitions: a UTF-8 sequence's
// bits gathered as its lead byte announces and then held to the rules, the Windows-1252 table
// looked up pair by pair. The real reader (text/characters.h) and the engines built on it are
// compared against it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace jotfeed::literal {

// The code point of the well-formed UTF-8 sequence at the start of `bytes` and its length, or
// a length of 0 when none starts there: the bits gathered as the lead byte announces, then
// held to the shortest form, no surrogate and at most U+10FFFF.
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};

inline Utf8Character utf8CharacterAt(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead >= 0xF8   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
  if (length == 0 || bytes.size() < length) {
    return {};
  }
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) {
      return {};
    }
    code = code << 6 | (byte & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return {};
  }
  return {code, length};
}

// The Windows-1252 character of a byte above 127; 0 for the five bytes it leaves unnamed.
inline char32_t windows1252Character(unsigned char byte) {
  static const std::pair<unsigned char, char32_t> named[] = {
      {0x80, U'\u20AC'}, {0x82, U'\u201A'}, {0x83, U'\u0192'}, {0x84, U'\u201E'}, {0x85, U'\u2026'},
      {0x86, U'\u2020'}, {0x87, U'\u2021'}, {0x88, U'\u02C6'}, {0x89, U'\u2030'}, {0x8A, U'\u0160'},
      {0x8B, U'\u2039'}, {0x8C, U'\u0152'}, {0x8E, U'\u017D'}, {0x91, U'\u2018'}, {0x92, U'\u2019'},
      {0x93, U'\u201C'}, {0x94, U'\u201D'}, {0x95, U'\u2022'}, {0x96, U'\u2013'}, {0x97, U'\u2014'},
      {0x98, U'\u02DC'}, {0x99, U'\u2122'}, {0x9A, U'\u0161'}, {0x9B, U'\u203A'}, {0x9C, U'\u0153'},
      {0x9E, U'\u017E'}, {0x9F, U'\u0178'}};
  if (byte >= 0xA0) {
    return byte;
  }
  for (const auto& [from, to] : named) {
    if (from == byte) {
      return to;
    }
  }
  return 0;
}

inline bool isLeftOutOfFeeds(char32_t code) {
  return code == 0 || (code >= 0x80 && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF;
}

// The UTF-8 bytes of `code` (at most U+10FFFF), by the table of lengths.
inline std::string utf8Of(char32_t code) {
  std::string bytes;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | code >> 6);
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xE0 | code >> 12);
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | code >> 18);
    bytes += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
  return bytes;
}

}  // namespace jotfeed::literal
