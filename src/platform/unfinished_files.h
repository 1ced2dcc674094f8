// The files this process created and has not finished: each file a NewFile created, from its
// creation until it is closed whole or removed again. A run that ends before they are finished
// (in the error trap, or by an interruption) removes them, so that no cut-off copy and no empty
// or partial thumbnail is left behind to be published as a picture.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>

namespace jotfeed {

// Removes every unfinished file, by the path it was created with, and forgets it. Nothing else
// is ever removed: not a file closed whole, not a file this process did not create. Safe to call
// from any thread.
void removeUnfinishedFiles();

// The same for a process that an interruption ends right after: from the sweep on, no thread
// creates, closes or removes a file through NewFile any more (each one that tries waits for
// good), so that nothing half-made can appear after it. Called once, by what ends the process.
void removeUnfinishedFilesForGood();

// The one list of the process, for NewFile (files.cpp). A file is created, closed or removed
// only under hold(), so that the sweep sees each file either unfinished or done with.
class UnfinishedFiles {
 public:
  static UnfinishedFiles& ofProcess();

  // Waits for good once the files were removed for good.
  std::unique_lock<std::mutex> hold() { return std::unique_lock(mutex_); }

  // REQUIRES: held.
  void add(const std::string& path) { paths_.insert(path); }
  // Forgets `path`; true when it was unfinished. REQUIRES: held.
  bool drop(const std::string& path) { return paths_.erase(path) > 0; }
  // REQUIRES: held.
  void removeAll();

 private:
  UnfinishedFiles() = default;

  std::mutex mutex_;
  std::unordered_set<std::string> paths_;
};

}  // namespace jotfeed
