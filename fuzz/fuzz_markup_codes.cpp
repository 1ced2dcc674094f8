// expandMarkupCodes against the plain reading of its steps. Input: one byte for the number of
// pictures, then the prefix, the picture names and the body, separated by line feeds (names
// that are not given are "404"). The expanded body escaped must be feed text (UTF-8, no controls).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/markup_codes.h"
#include "convert/text_cleaning.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  if (size == 0) {
    return 0;
  }
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t count = data[0] % 64;
  const std::string prefix(takeLine(input));
  EntryPictures pictures{{}, "2008/04"};
  for (std::size_t n = 0; n < count; ++n) {
    const std::string_view name = n < 4 ? takeLine(input) : std::string_view();
    pictures.exportedNames.emplace_back(name.empty() ? "404" : name);
  }
  const std::string body(input);
  const std::string expanded = expandMarkupCodes(body, pictures, prefix);
  requireThat(expanded == literal::expandMarkupCodes(body, pictures, prefix));
  requireThat(isFeedText(escapeXml(expanded)));
  return 0;
}
