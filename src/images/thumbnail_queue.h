// The one owner of the rule that thumbnails look as if each were made before the next picture
// is looked at, however many threads make them: it keeps the names of the entry folders,
// marks a thumbnail's name pending while it is made, issues the tickets, queues the work, and
// holds back every console line behind the thumbnails asked for before it. Console lines keep
// their order (a notice is printed when its thumbnail is done, in the order asked for), a name
// question that depends on a pending thumbnail waits for it, and nothing is left pending at the
// end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codecs/image_library.h"
#include "codecs/picture_memory.h"
#include "images/picture_folders.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace jotfeed {

// The number of threads that make thumbnails: `setting` (the value of JOTFEED_THREADS, or
// null) when it is a whole number from 1 on, at most 64; otherwise `cores`, at least 1.
int chooseThumbnailThreads(const char* setting, unsigned cores);

// The line that says a JOTFEED_THREADS `setting` was not taken as it stands and the number of
// threads used instead (`chosen`); empty when the setting is absent, empty, or a whole number
// from 1 to 64.
std::string threadSettingNotice(const char* setting, int chosen);

// All members are called on the thread that made the queue.
class ThumbnailQueue {
 public:
  // With one thread, each thumbnail is made at once on the caller's thread, within add(); with
  // more, on that many worker threads (fewer when the system refuses threads; with none, as
  // with one thread). Each thread has an image library of its own made by `images`, and all
  // take the room their pictures' decoding needs from one picture memory, the run's.
  // `console` is the run's console.
  // REQUIRES: while the queue lives, the run prints only through console(), never to `console`
  // itself (a line printed there passes the lines held back).
  ThumbnailQueue(Console& console, ImageLibrary& images, int threads);
  // Makes every thumbnail still asked for, without printing, and ends the workers.
  ~ThumbnailQueue();
  ThumbnailQueue(const ThumbnailQueue&) = delete;
  ThumbnailQueue& operator=(const ThumbnailQueue&) = delete;

  // The console to print through: each line is printed after the notices of the thumbnails
  // asked for before it. Its reads first wait for every thumbnail.
  Console& console() { return *output_; }

  // The names in the entry folder at `path`, as this run knows them; a name whose thumbnail is
  // still being made is settled here before any question whose answer depends on it.
  FolderNames& folder(const std::string& path) { return folders_.at(path); }

  // Opens the plain file at `path` for reading, or nullopt. A file that is a thumbnail still
  // being made (an incoming folder may be an entry folder, or lead into one) is opened only
  // once that thumbnail is done, as it would be had the thumbnail been made at once.
  std::optional<InputFile> openPicture(const std::string& path);

  // Asks for the thumbnail of `picture`, of `size`, written into `target`. Until it is done the
  // name `name` in `names` is pending; then it is a plain file when written, else gone (the
  // file removed and "Error: Could not generate thumb for " and the picture's path printed).
  // Waits while many are pending: the pictures held in memory stay a few per worker.
  // REQUIRES: `target` is the file `name` in the folder of `names` (from folder()), created by
  //   this run for this thumbnail and still open.
  // REQUIRES: `names` stays in use for no other folder; it lives as long as the queue.
  void add(FolderNames& names, const std::string& name, NewFile target, PictureFile picture,
           int size);

  // Waits for every thumbnail and prints every line held back. Throws RunFailure when the
  // console fails.
  void finishAll();

  // How many "Error: Could not generate thumb for " lines were printed so far: after
  // finishAll(), one for every thumbnail asked for and not written.
  int notWrittenCount() const { return notWritten_; }

 private:
  class InOrderConsole;
  struct Job;
  struct Held;

  // The ticket of a thumbnail not yet done whose file is `identity`, or 0.
  std::uint64_t pendingTicketOf(const FileIdentity& identity) const;
  // Waits until the thumbnail of `ticket`, and every one asked for before it, is done.
  void finishUpTo(std::uint64_t ticket);
  void work(std::unique_ptr<ImageLibrary> images);
  // Prints the held lines and the notices of the thumbnails at the front that are done, and
  // records their outcomes in the folders' names.
  void printWhatIsDone();
  // Waits until the thumbnail at the front of what is held is done.
  void waitForFront();
  void stopWorkers();

  Console& console_;
  PictureMemory memory_;
  std::unique_ptr<ImageLibrary> images_;  // the caller's thread's, with one thread
  std::unique_ptr<Console> output_;
  FileIdentities identities_;  // which files the folders, the pending thumbnails and pictures are
  PictureFolders folders_;
  std::uint64_t lastTicket_ = 0;

  // Caller's thread only: lines and thumbnails in the order they were asked for.
  std::deque<Held> held_;
  std::size_t heldBytes_ = 0;
  std::size_t heldJobs_ = 0;
  int notWritten_ = 0;

  // Shared with the workers, under mutex_, as are the finished and written fields of a job.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> waiting_;  // not yet taken by a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace jotfeed
