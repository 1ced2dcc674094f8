// The JPEG segment walk on any bytes: every segment it gives is one the bytes hold, a marker
// with its own length before its payload, each after the one before, and the walk ends within
// one step per two bytes.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "codecs/jpeg_segments.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  JpegSegments segments({data, size});
  std::size_t steps = 0;
  std::size_t done = 2;  // where the last segment ended: nothing before it is given again
  while (const std::optional<JpegSegment> segment = segments.next()) {
    requireThat(++steps <= size / 2);
    const std::uint8_t marker = segment->marker;
    requireThat(marker != 0xFF && marker != 0x00 && marker != 0xD9);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      requireThat(segment->payload.empty());
      continue;
    }
    const std::size_t start = static_cast<std::size_t>(segment->payload.data() - data);
    requireThat(start >= done + 4 && start <= size);
    requireThat(segment->payload.size() <= size - start);
    requireThat(data[start - 4] == 0xFF && data[start - 3] == marker);
    requireThat((static_cast<std::size_t>(data[start - 2]) << 8 | data[start - 1]) ==
                segment->payload.size() + 2);
    done = start + segment->payload.size();
  }
  requireThat(!segments.next().has_value());
  return 0;
}
