#include "platform/unfinished_files.h"

#include "platform/system_files.h"

namespace jotfeed {

UnfinishedFiles& UnfinishedFiles::ofProcess() {
  // Never destroyed: an interruption may sweep while the process is already exiting.
  static UnfinishedFiles* const files = new UnfinishedFiles;
  return *files;
}

void UnfinishedFiles::removeAll() {
  for (const std::string& path : paths_) {
    removeFile(path);
  }
  paths_.clear();
}

void removeUnfinishedFiles() {
  UnfinishedFiles& files = UnfinishedFiles::ofProcess();
  const std::unique_lock held = files.hold();
  files.removeAll();
}

void removeUnfinishedFilesForGood() {
  UnfinishedFiles& files = UnfinishedFiles::ofProcess();
  std::unique_lock held = files.hold();
  files.removeAll();
  held.release();  // kept locked until the process ends
}

}  // namespace jotfeed
