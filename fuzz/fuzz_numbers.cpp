// Numbers read from any text: reading stops inside the text, and rounding gives either a whole
// number within a half of the value or the out-of-range mark.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const double value = jotfeed::leadingNumber(bytes);
  const std::int32_t whole = jotfeed::roundWhole(value);
  if (std::isnan(value)) {
    std::abort();  // a text always reads as a number, 0 when it holds none
  }
  if (whole != INT32_MIN && std::fabs(value - whole) > 0.5) {
    std::abort();
  }
  if (whole != jotfeed::wholeNumber(bytes)) {
    std::abort();
  }
  return 0;
}
