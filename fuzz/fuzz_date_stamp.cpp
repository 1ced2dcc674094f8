// The date range answer and the publication date on any bytes: the range comes out in order,
// and the date keeps its fixed end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "intake/date_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const jotfeed::DateRange range = jotfeed::parseDateRange(bytes);
  if (range.end < range.start) {
    std::abort();
  }
  if (!jotfeed::stampInRange(range.start, range.start, range.end)) {
    std::abort();
  }
  const std::string text = jotfeed::pubDateText(bytes);
  if (!text.ends_with(":00 EST")) {
    std::abort();
  }
  // Only the stamp's first 16 bytes can reach the text.
  if (text.size() > 32) {
    std::abort();
  }
  return 0;
}
