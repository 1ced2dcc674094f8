// What this run has made on disk: the files NewFile created (a copy or a thumbnail each), the
// files of its result it wrote (the feed files), and the folders it made. Two ways of ending
// early use it. The error trap removes the files still unfinished, so that no cut-off copy and
// no empty or partial thumbnail is left to be published as a picture. An interruption cancels
// the run: it removes every file the run created or wrote, finished or not, and then every
// folder it made that is left empty, so that a second run finds what the first one found.
// Nothing that was there before the run is ever removed, except a file of its result that
// the run replaced: its old content was gone from that moment on.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace jotfeed {

struct SystemFile;

// Removes every unfinished file, by the path it was created with, and forgets it. Nothing else
// is ever removed: not a file closed whole, not a file this process did not create. Safe to call
// from any thread.
void removeUnfinishedFiles();

// Cancels the run, for a process that an interruption ends right after: removes everything the
// run made, as above. From then on no thread creates, writes, closes or removes a file of the
// run, nor makes a folder (each one that tries waits for good), so that nothing can appear
// after it. Called once, by what ends the process.
void cancelRunForGood();

// The same from a signal handler, for a process that has no thread to take its signals:
// async-signal-safe. True when the run was cancelled and the record is kept held; false when a
// thread held the record (the handler may have interrupted that very thread), in which case
// `end` is called with `signalNumber` by whichever thread releases the record next, in place of
// the handler.
bool cancelRunInSignalHandler(int signalNumber, void (*end)(int));

// The one record of the process, for files.cpp. A file of the run is created, written, closed
// or removed, and a folder made, only under hold(), so that the sweeps see each file either
// open, finished or done with, and can close what is still open (Windows removes an open
// file's name only once it is closed, and a folder that still holds one stays).
class RunFiles {
 public:
  static RunFiles& ofProcess();

  // The record, held until the end of the hold's life. A cancel that a signal handler could
  // not make while the record was held is made when the hold ends.
  class Hold {
   public:
    explicit Hold(RunFiles& files) : files_(files), lock_(files.mutex_) {}
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Keeps the record held until the process ends.
    void keepForGood() { lock_.release(); }

   private:
    RunFiles& files_;
    std::unique_lock<std::mutex> lock_;
  };

  // Waits for good once the run was cancelled.
  Hold hold() { return Hold(*this); }

  // Every function below REQUIRES: held.

  // A file NewFile created, open as `file`, unfinished.
  void addCreated(const std::string& path, SystemFile* file) { unfinished_[path] = file; }
  // The unfinished file at `path` is closed but not whole: it stays unfinished.
  void closedUnfinished(const std::string& path);
  // The file at `path` was closed whole; true when it was unfinished.
  bool finished(const std::string& path);
  // Forgets the unfinished file at `path`, which its writer removes; true when it was
  // unfinished (not removed by a sweep).
  bool forget(const std::string& path) { return unfinished_.erase(path) > 0; }

  // A file of the run's result, written (created or replaced) at `path` and open as `file`;
  // closed() when it is closed, whole or not.
  void addWritten(const std::string& path, SystemFile* file);
  void closed(const SystemFile* file);

  // A folder the run made where none was.
  void addFolder(const std::string& path) { folders_.push_back(path); }

  // Removes the unfinished files and forgets them.
  void removeUnfinished();
  // Removes everything the run made, as cancelRunForGood() does, and forgets it.
  void cancel();
  // The same, allocating and freeing nothing, for a process that ends right after: what it
  // knows stays known.
  void removeEverything();

 private:
  friend bool cancelRunInSignalHandler(int signalNumber, void (*end)(int));
  RunFiles() = default;
  void endIfLeftToHolder();

  struct Written {
    std::string path;
    SystemFile* file = nullptr;  // null once closed
  };

  std::mutex mutex_;
  std::unordered_map<std::string, SystemFile*> unfinished_;  // open, or null once closed
  // The paths of the files closed whole, one after the other, each ended by byte 0 (no path
  // holds one): a run may make hundreds of thousands.
  std::string finished_;
  std::vector<Written> written_;
  std::vector<std::string> folders_;  // in the order they were made
  // The signal whose cancel a signal handler left to the thread that held the record, and
  // what ends the process for it; 0 when none.
  std::atomic<int> leftToHolder_ = 0;
  std::atomic<void (*)(int)> endLeftToHolder_ = nullptr;
};

}  // namespace jotfeed
