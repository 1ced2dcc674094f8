#include "platform/run_files.h"

#include <algorithm>
#include <string>

#include "platform/system_files.h"

namespace jotfeed {

RunFiles& RunFiles::ofProcess() {
  // Never destroyed: an interruption may cancel the run while the process is already exiting.
  static RunFiles* const files = new RunFiles;
  return *files;
}

void RunFiles::closedUnfinished(const std::string& path) {
  const auto found = unfinished_.find(path);
  if (found != unfinished_.end()) {
    found->second = nullptr;
  }
}

bool RunFiles::finished(const std::string& path) {
  if (unfinished_.erase(path) == 0) {
    return false;
  }
  finished_ += path;
  finished_ += '\0';
  return true;
}

void RunFiles::addWritten(const std::string& path, SystemFile* file) {
  written_.push_back({path, file});
}

void RunFiles::closed(const SystemFile* file) {
  const auto found = std::find_if(written_.begin(), written_.end(),
                                  [file](const Written& written) { return written.file == file; });
  if (found != written_.end()) {
    found->file = nullptr;
  }
}

void RunFiles::removeUnfinished() {
  // Their writers may still be at work: each finds out when it closes or discards its file.
  for (const auto& unfinished : unfinished_) {
    removeFile(unfinished.first.c_str());
  }
  unfinished_.clear();
}

void RunFiles::removeEverything() {
  for (const auto& [path, file] : unfinished_) {
    if (file != nullptr) {
      closeInPlace(*file);
    }
    removeFile(path.c_str());
  }
  for (const char* path = finished_.data(); path < finished_.data() + finished_.size();
       path += std::char_traits<char>::length(path) + 1) {
    removeFile(path);
  }
  for (Written& written : written_) {
    if (written.file != nullptr) {
      closeInPlace(*written.file);
      written.file = nullptr;
    }
    removeFile(written.path.c_str());
  }
  // A month folder was made after its year's: the latest first, each only when left empty.
  for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
    removeEmptyFolder(folder->c_str());
  }
}

void RunFiles::cancel() {
  removeEverything();
  unfinished_.clear();
  finished_.clear();
  written_.clear();
  folders_.clear();
}

RunFiles::Hold::~Hold() {
  if (lock_.owns_lock()) {
    lock_.unlock();
    files_.endIfLeftToHolder();
  }
}

void RunFiles::endIfLeftToHolder() {
  if (leftToHolder_.load() != 0) {
    const int signalNumber = leftToHolder_.exchange(0);
    if (signalNumber != 0) {
      endLeftToHolder_.load()(signalNumber);
    }
  }
}

void removeUnfinishedFiles() {
  RunFiles& files = RunFiles::ofProcess();
  const RunFiles::Hold held = files.hold();
  files.removeUnfinished();
}

void cancelRunForGood() {
  RunFiles& files = RunFiles::ofProcess();
  RunFiles::Hold held = files.hold();
  files.removeEverything();
  held.keepForGood();
}

bool cancelRunInSignalHandler(int signalNumber, void (*end)(int)) {
  RunFiles& files = RunFiles::ofProcess();
  if (!files.mutex_.try_lock()) {
    files.endLeftToHolder_ = end;
    files.leftToHolder_ = signalNumber;
    // The holder may have let go in between, without seeing it: then the end is this one's.
    if (!files.mutex_.try_lock()) {
      return false;
    }
    if (files.leftToHolder_.exchange(0) == 0) {
      files.mutex_.unlock();  // a releasing thread took it over and ends the process
      return false;
    }
  }
  files.removeEverything();
  return true;  // kept locked until the process ends
}

}  // namespace jotfeed
