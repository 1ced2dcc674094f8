// The picture code engine against the plain replacements in turn, with replacement texts taken
// from the input, so that texts with stars, digits, pieces of codes or nothing at all come up.
// Input: one byte for the number of positions, then up to four replacement texts and the body,
// separated by line feeds; the texts serve the turns in rotation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/picture_codes.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  if (size == 0) {
    return 0;
  }
  const std::size_t count = data[0] % 32;
  const std::size_t textCount = data[0] / 32 % 4 + 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < textCount; ++n) {
    texts.emplace_back(takeLine(input));
  }
  const PictureCodeText textOf = [&](std::size_t position, PictureCodeKind kind) {
    return texts[(3 * position + static_cast<std::size_t>(kind)) % texts.size()];
  };
  const std::string body(input);
  requireThat(replacePictureCodes(body, count, textOf) ==
              literal::replacePictureCodes(body, count, textOf));
  return 0;
}
