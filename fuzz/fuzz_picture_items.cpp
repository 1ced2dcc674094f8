// Splitting a picture list into items and taking each item's file name, on any bytes: at
// least one item, no item longer than the list, and a name never holds a "/" or outer blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "images/picture_items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = jotfeed::splitPictureItems(bytes);
  if (items.empty() || items.size() > size + 1) {
    std::abort();
  }
  for (const std::string& item : items) {
    if (item.size() > size) {
      std::abort();
    }
    const std::string name = jotfeed::pictureFileName(item);
    if (name.find('/') != std::string::npos) {
      std::abort();
    }
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
      std::abort();
    }
  }
  return 0;
}
