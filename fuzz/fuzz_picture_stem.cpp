// The picture name rule on any title: a stem of at most 40 well-formed UTF-8 characters, each a
// lower-case ASCII letter, a digit, "-" or a character beyond ASCII and the Latin blocks, never
// beginning with "-"; for a title of ASCII only, the stem the plain ASCII steps give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "images/picture_stem.h"
#include "support/literal_characters.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const std::string_view title(reinterpret_cast<const char*>(data), size);
  const std::string stem = makePictureStem(title);
  requireThat(!stem.starts_with('-'));
  std::size_t characters = 0;
  bool ascii = true;
  for (std::size_t at = 0; at < stem.size(); ++characters) {
    const auto byte = static_cast<unsigned char>(stem[at]);
    if (byte < 0x80) {
      requireThat((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-');
      ++at;
      continue;
    }
    const literal::Utf8Character character = literal::utf8CharacterAt(stem.substr(at));
    requireThat(character.length != 0);
    const bool latinBlock = (character.code >= 0xC0 && character.code <= 0x24F) ||
                            (character.code >= 0x1E00 && character.code <= 0x1EFF);
    requireThat(!latinBlock);
    at += character.length;
  }
  requireThat(characters <= 40);
  for (const char c : title) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  if (ascii) {
    const std::string kept = keepOnly(lowerCase(title), "abcdefghijklmnopqrstuvwxyz0123456789 ");
    requireThat(stem == textRange(replaceEvery(trimBlanks(kept), " ", "-"), 1, 40));
  }
  return 0;
}
