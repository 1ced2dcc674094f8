#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace jotfeed {

// Names are compared byte for byte.
std::string fileNameKey(std::string_view name) {
  return std::string(name);
}

std::string pathAsSystemUses(std::string_view path) {
  return std::string(path);
}

}  // namespace jotfeed
