/*
 * Recognises a text that stops inside a UTF-8 character, and writes characters as UTF-8: asUtf8
 * steps through its input with readCharacter, copies well-formed sequences and re-encodes other
 * bytes through appendUtf8.
 */
#include "text/characters.h"

namespace jotfeed {

bool isCutShortSequence(std::string_view text) {
  const characters_detail::SequenceShape shape =
      characters_detail::kSequenceShapes[static_cast<unsigned char>(text[0])];
  if (shape.length == 0 || text.size() >= shape.length) {
    return false;
  }
  for (std::size_t at = 1; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Only the second byte can have a narrowed range: E0 80 is refused, since E0 needs A0 to BF
    // next, while E2 82 passes as an unfinished three-byte character.
    const unsigned char low = at == 1 ? shape.low : 0x80;
    const unsigned char high = at == 1 ? shape.high : 0xBF;
    if (byte < low || byte > high) {
      return false;
    }
  }
  return true;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string asUtf8(std::string_view text) {
  std::string out;
  // Not an upper bound: the single byte 0x80 becomes U+20AC, which takes three bytes.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = readCharacter(text, at);
    if (character.isUtf8) {
      if (!isLeftOutCharacter(character.code)) {
        out.append(text.substr(at, character.length));
      }
    } else if (!isLeftOutCharacter(character.code)) {
      appendUtf8(out, character.code);
    }
    at += character.length;
  }
  return out;
}

}  // namespace jotfeed
