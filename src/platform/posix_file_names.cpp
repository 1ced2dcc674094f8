#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace jotfeed {

// Names are compared byte for byte.
std::string fileNameKey(std::string_view name) {
  return std::string(name);
}

}  // namespace jotfeed
