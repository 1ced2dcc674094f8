// Thumbnails made on worker threads while the run goes on with its names, folders, copies and
// feed, and every result the same as when each thumbnail is made before the next picture is
// looked at: console lines keep their order (a line waits until the thumbnails asked for
// before it are done and their notices printed), and nothing is left pending at the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "images/image_library.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace jotfeed {

// The number of threads that make thumbnails: `setting` (the value of JOTFEED_THREADS, or
// null) when it is a whole number from 1 on, at most 64; otherwise `cores`, at least 1.
int chooseThumbnailThreads(const char* setting, unsigned cores);

class ThumbnailQueue {
 public:
  // Called on the caller's thread, in the order the thumbnails were asked for, once each is
  // done: written, or not (the file then removed and its notice printed).
  using Done = std::function<void(bool written)>;

  // With one thread, each thumbnail is made at once on the caller's thread; with more, on
  // that many worker threads, each with an image library of its own made by `images`.
  ThumbnailQueue(Console& console, ImageLibrary& images, int threads);
  // Makes every thumbnail still asked for, without printing, and ends the workers.
  ~ThumbnailQueue();
  ThumbnailQueue(const ThumbnailQueue&) = delete;
  ThumbnailQueue& operator=(const ThumbnailQueue&) = delete;

  // The console to print through while thumbnails may be pending.
  Console& console() { return *output_; }

  // Asks for the thumbnail of `picture`, of `size`, written into `target` (a file this run
  // created for it, still open). Returns its ticket. Waits while many are pending: the pictures
  // held in memory stay a few per worker.
  std::uint64_t add(PictureFile picture, NewFile target, int size, Done done);

  // The ticket that add() gives next.
  std::uint64_t nextTicket() const { return lastTicket_ + 1; }
  // The ticket of a thumbnail not yet done whose file is `identity`, or 0: reading that file
  // must wait for it.
  std::uint64_t pendingTicketOf(const FileIdentity& identity) const;
  bool hasPending() const { return !held_.empty(); }

  // Waits until the thumbnail of `ticket`, and every one asked for before it, is done.
  void finishUpTo(std::uint64_t ticket);
  // Waits for every thumbnail and prints every line held back. Throws RunFailure when the
  // console fails.
  void finishAll();

 private:
  class HeldConsole;
  struct Job;
  struct Held;

  void work(std::unique_ptr<ImageLibrary> images);
  // Prints the held lines and the notices of the thumbnails at the front that are done.
  void printWhatIsDone();
  // Waits until the thumbnail at the front of what is held is done.
  void waitForFront();

  Console& console_;
  ImageLibrary& images_;
  std::unique_ptr<Console> output_;
  std::uint64_t lastTicket_ = 0;

  // Caller's thread only: lines and thumbnails in the order they were asked for.
  std::deque<Held> held_;
  std::size_t heldBytes_ = 0;
  std::size_t heldJobs_ = 0;

  // Shared with the workers, under mutex_, as are the finished and written fields of a job.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> waiting_;  // not yet taken by a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace jotfeed
