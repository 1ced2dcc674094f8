#include <stdexcept>

#include "support/temp_dir.h"

namespace jotfeed {

void writeHiddenFile(const std::string& path, std::string_view bytes) {
  const std::size_t nameStart = path.rfind('/') + 1;  // 0 when there is no folder part
  if (path.compare(nameStart, 1, ".") != 0) {
    throw std::invalid_argument("a hidden file's name begins with \".\": " + path);
  }
  writeFile(path, bytes);
}

}  // namespace jotfeed
