// absolutizeLinks against the plain reading of its 50-pass scan.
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
  requireThat(absolutizeLinks(body) == literal::absolutizeLinks(body));
  return 0;
}
