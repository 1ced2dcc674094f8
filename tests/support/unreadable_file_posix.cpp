#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace jotfeed {

// Without the permission to read it, or, for a process that may read everything, a link to a
// kernel setting that can only be written.
bool makeUnreadableFile(const std::string& path) {
  if (geteuid() != 0) {
    writeFile(path, "picture");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    return true;
  }
  for (const char* writeOnly : {"/proc/sys/vm/compact_memory", "/proc/sys/net/ipv4/route/flush"}) {
    struct stat info;
    if (stat(writeOnly, &info) == 0 && S_ISREG(info.st_mode) && access(writeOnly, R_OK) != 0) {
      std::filesystem::create_symlink(writeOnly, path);
      return true;
    }
  }
  return false;
}

}  // namespace jotfeed
