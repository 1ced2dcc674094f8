#include <windows.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace jotfeed {

void writeHiddenFile(const std::string& path, std::string_view bytes) {
  const std::size_t nameStart = path.find_last_of("/\\") + 1;  // 0 when there is no folder part
  if (path.compare(nameStart, 1, ".") != 0) {
    throw std::invalid_argument("a hidden file's name begins with \".\": " + path);
  }
  writeFile(path, bytes);
  // The test programs take their byte paths as UTF-8, so the ANSI function takes this one.
  if (!SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN)) {
    throw std::runtime_error("cannot hide " + path);
  }
}

}  // namespace jotfeed
