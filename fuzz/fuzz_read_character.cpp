// The one reader of bytes as characters on any bytes: each character as the plain definition
// reads it, wherever the reading starts, and the text it gives in UTF-8 read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/literal_characters.h"
#include "text/characters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const TextCharacter character = readCharacter(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    const literal::Utf8Character sequence = literal::utf8CharacterAt(text.substr(at));
    if (lead < 0x80) {
      requireThat(character == TextCharacter{lead, 1, true});
    } else if (sequence.length != 0) {
      requireThat(character.isUtf8 && character.code == sequence.code &&
                  character.length == sequence.length);
    } else {
      const char32_t named = literal::windows1252Character(lead);
      requireThat(!character.isUtf8 && character.length == 1 &&
                  character.code == (named != 0 ? named : lead));
    }
  }
  // What asUtf8 writes is well-formed UTF-8 throughout, so reading it again changes nothing.
  const std::string utf8 = asUtf8(text);
  for (std::size_t at = 0; at < utf8.size();) {
    const TextCharacter character = readCharacter(utf8, at);
    requireThat(character.isUtf8 && !isLeftOutCharacter(character.code));
    at += character.length;
  }
  requireThat(asUtf8(utf8) == utf8);
  return 0;
}
