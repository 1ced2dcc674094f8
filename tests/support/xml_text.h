// Reads the text of an element as an XML parser does, for feed texts: the five named entities and
// the character references resolved. Small and strict on purpose, so that the escaping can be
// checked against it on any input without an XML library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/literal_characters.h"

namespace jotfeed {

// A character XML 1.0 allows in a document.
inline bool isXmlCharacter(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The characters a parser reads from `text`, in UTF-8, standing between a start and an end tag,
// or nullopt when it would refuse them.
inline std::optional<std::u32string> readXmlText(std::string_view text) {
  std::u32string characters;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) > 127) {
      const literal::Utf8Character sequence = literal::utf8CharacterAt(text.substr(at));
      if (sequence.length == 0 || !isXmlCharacter(sequence.code)) {
        return std::nullopt;
      }
      characters += sequence.code;
      at += sequence.length;
      continue;
    }
    if (c < 32 || c == 127 || c == '<' || text.substr(at).starts_with("]]>")) {
      return std::nullopt;
    }
    if (c != '&') {
      characters += static_cast<char32_t>(c);
      ++at;
      continue;
    }
    const std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view name = text.substr(at + 1, end - at - 1);
    at = end + 1;
    static const std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"apos", U'\''}, {"quot", U'"'}};
    bool known = false;
    for (const auto& [entity, code] : kNamed) {
      if (name == entity) {
        characters += code;
        known = true;
      }
    }
    if (known) {
      continue;
    }
    if (name.size() < 2 || name[0] != '#') {
      return std::nullopt;
    }
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) {
      return std::nullopt;
    }
    char32_t code = 0;
    for (const char digit : digits) {
      int value = -1;
      if (digit >= '0' && digit <= '9') {
        value = digit - '0';
      } else if (hex && digit >= 'a' && digit <= 'f') {
        value = digit - 'a' + 10;
      } else if (hex && digit >= 'A' && digit <= 'F') {
        value = digit - 'A' + 10;
      }
      if (value < 0) {
        return std::nullopt;
      }
      code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
    }
    if (!isXmlCharacter(code)) {
      return std::nullopt;
    }
    characters += code;
  }
  return characters;
}

}  // namespace jotfeed
