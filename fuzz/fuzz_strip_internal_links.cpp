// stripInternalLinks against the plain reading of its 50-pass scan; the replacements only
// shorten the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/text_cleaning.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::string stripped = stripInternalLinks(body);
  requireThat(stripped.size() <= body.size());
  requireThat(stripped == literal::stripInternalLinks(body));
  return 0;
}
