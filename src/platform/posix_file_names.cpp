#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/system_files.h"

namespace jotfeed {

// Names are compared byte for byte.
std::string fileNameKey(std::string_view name) {
  return std::string(name);
}

bool hasDeviceName(std::string_view) {
  return false;  // devices keep to /dev, under names of their own
}

std::string pathAsSystemUses(std::string_view path) {
  return std::string(path);
}

std::string tildeFolder() {
  const char* home = std::getenv("HOME");
  return home == nullptr ? std::string() : std::string(home);
}

}  // namespace jotfeed
