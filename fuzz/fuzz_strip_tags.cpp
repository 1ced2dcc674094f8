// stripTags and escapeXml, as a title goes through them, against the plain reading of the rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/text_cleaning.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const std::string_view title(reinterpret_cast<const char*>(data), size);
  const std::string plain = stripTags(title);
  requireThat(plain.empty() || (plain.front() != ' ' && plain.back() != ' '));
  // The step-by-step version recurses once per tag: only short titles go to it.
  if (size <= 4096) {
    requireThat(plain == literal::stripTags(title));
  }
  const std::string escaped = escapeXml(plain);
  requireThat(isFeedText(escaped));
  requireThat(escaped == literal::escapeXml(plain));
  return 0;
}
