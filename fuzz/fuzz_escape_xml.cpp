// escapeXml on any bytes: UTF-8 feed text out, the same text as the plain steps give, and read
// back by an XML reader as exactly the characters the rule gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/text_cleaning.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"
#include "support/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string escaped = escapeXml(text);
  requireThat(isFeedText(escaped));
  requireThat(escaped == literal::escapeXml(text));
  const std::optional<std::u32string> read = readXmlText(escaped);
  requireThat(read.has_value() && *read == literal::feedCharacters(text));
  return 0;
}
