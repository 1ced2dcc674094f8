#include "support/temp_dir.h"

namespace jotfeed {

// Windows keeps no file unreadable that a test could make and leave behind.
bool makeUnreadableFile(const std::string&) {
  return false;
}

}  // namespace jotfeed
