// How the program reads a byte string as characters wherever it must know them (feeds, picture
// names, the console, file names on Windows): from left to right, a well-formed UTF-8 sequence
// is the character it encodes and any other byte above 127 is its Windows-1252 character. Dumps
// are saved either way, and often both ways in one text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jotfeed {

// One character read from a byte string.
struct TextCharacter {
  // The character; for the five bytes Windows-1252 leaves unnamed, the byte's own number,
  // which is a C1 control.
  char32_t code = 0;
  std::uint8_t length = 1;  // the bytes it takes, 1 to 4
  bool isUtf8 = true;       // ASCII or a well-formed sequence; false for a Windows-1252 byte
  bool operator==(const TextCharacter&) const = default;
};

namespace characters_detail {

// What a well-formed sequence may hold after a lead byte that makes it `length` bytes long:
// the second byte within [low, high], any others within [0x80, 0xBF]. The narrowed second
// bytes keep out longer forms of shorter sequences, the surrogates and all beyond U+10FFFF.
// A length of 0: the byte starts no sequence.
struct SequenceShape {
  std::uint8_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
};

constexpr SequenceShape sequenceShape(unsigned lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4};
  }
  return {};
}

inline constexpr std::array<SequenceShape, 256> kSequenceShapes = [] {
  std::array<SequenceShape, 256> shapes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    shapes[byte] = sequenceShape(byte);
  }
  return shapes;
}();

// Windows-1252 for the bytes 0x80 to 0x9F; the five it leaves unnamed keep their number.
inline constexpr char16_t kWindows1252From0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace characters_detail

// The Windows-1252 character of `byte`; for the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which
// it leaves unnamed, the byte's own number.
constexpr char32_t windows1252Character(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? characters_detail::kWindows1252From0x80[byte - 0x80]
                                     : char32_t{byte};
}

// The character that starts at byte `at` of `text` (REQUIRES: at < text.size()). A sequence
// that is cut short, broken, longer than needed, a surrogate or beyond U+10FFFF is no
// sequence: its first byte is read as Windows-1252 and the reading goes on after it.
inline TextCharacter readCharacter(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  const characters_detail::SequenceShape shape = characters_detail::kSequenceShapes[lead];
  if (shape.length != 0 && text.size() - at >= shape.length && bytes[1] >= shape.low &&
      bytes[1] <= shape.high) {
    const char32_t two = char32_t{lead & (0xFFu >> (shape.length + 1))} << 6 | (bytes[1] & 0x3F);
    if (shape.length == 2) {
      return {two, 2, true};
    }
    if ((bytes[2] & 0xC0) == 0x80) {
      const char32_t three = two << 6 | (bytes[2] & 0x3F);
      if (shape.length == 3) {
        return {three, 3, true};
      }
      if ((bytes[3] & 0xC0) == 0x80) {
        return {three << 6 | (bytes[3] & 0x3F), 4, true};
      }
    }
  }
  return {windows1252Character(lead), 1, false};
}

// True when `text`, not empty, is the beginning of a well-formed sequence but not all of it:
// the rest of the character may still be on its way.
bool isCutShortSequence(std::string_view text);

// The C1 controls (U+0080 to U+009F, also the bytes Windows-1252 leaves unnamed) and U+FFFE and
// U+FFFF: no text of the program's output holds them.
constexpr bool isLeftOutCharacter(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF;
}

// Appends `code` (at most U+10FFFF, no surrogate) to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t code);

// `text` in UTF-8, read as above: well-formed sequences as they stand, other bytes as their
// Windows-1252 characters, the left-out characters dropped. ASCII stays as it is.
std::string asUtf8(std::string_view text);

}  // namespace jotfeed
