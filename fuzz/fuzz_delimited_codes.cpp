// The indexed removal of delimited codes against the plain reading of its loop, for the user
// directives and the codes with an argument (the first byte chooses which).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/delimited_codes.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  if (size == 0) {
    return 0;
  }
  struct Delimiters {
    std::string_view opener, closer;
    int closerOffset;
  };
  constexpr Delimiters kChoices[] = {
      {"**USER", "END**", 0}, {"**BG", "**", 2}, {"**ONLINE", "**", 2}};
  const Delimiters& delimiters = kChoices[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string removed = text;
  removeDelimitedCodesIndexed(removed, delimiters.opener, delimiters.closer,
                              static_cast<std::size_t>(delimiters.closerOffset));
  requireThat(removed == literal::removeDelimited(text, delimiters.opener, delimiters.closer,
                                                  delimiters.closerOffset));
  return 0;
}
