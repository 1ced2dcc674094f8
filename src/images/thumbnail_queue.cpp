#include "images/thumbnail_queue.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "images/thumbnail.h"

namespace jotfeed {

namespace {

constexpr int kMaxThreads = 64;
// Thumbnails asked for and not yet printed, per worker: enough that no worker waits for the
// copies, few enough that memory stays a few pictures per worker.
constexpr std::size_t kJobsPerWorker = 3;
// Lines held back behind an unfinished thumbnail, in bytes, before the run waits for it.
constexpr std::size_t kMaxHeldBytes = 1 << 20;

}  // namespace

int chooseThumbnailThreads(const char* setting, unsigned cores) {
  if (setting != nullptr && *setting != '\0') {
    int value = 0;
    const char* at = setting;
    for (; *at >= '0' && *at <= '9'; ++at) {
      if (value <= kMaxThreads) {  // larger numbers all mean the limit
        value = value * 10 + (*at - '0');
      }
    }
    if (*at == '\0' && value >= 1) {
      return value > kMaxThreads ? kMaxThreads : value;
    }
  }
  if (cores < 1) {
    return 1;
  }
  return cores > kMaxThreads ? kMaxThreads : static_cast<int>(cores);
}

std::string threadSettingNotice(const char* setting, int chosen) {
  if (setting == nullptr || *setting == '\0') {
    return {};
  }
  const std::string text = setting;
  const std::size_t firstNonZero = text.find_first_not_of('0');
  const std::string digits = firstNonZero == std::string::npos ? "" : text.substr(firstNonZero);
  if (digits.find_first_not_of("0123456789") == std::string::npos && !digits.empty() &&
      digits.size() <= 2 && std::stoi(digits) <= kMaxThreads) {
    return {};
  }
  return "jotfeed: JOTFEED_THREADS=\"" + text + "\" is not a whole number from 1 to " +
         std::to_string(kMaxThreads) + "; using " + std::to_string(chosen) +
         (chosen == 1 ? " thread" : " threads");
}

struct ThumbnailQueue::Job {
  std::uint64_t ticket = 0;
  FolderNames* names = nullptr;  // where `name` is pending; caller's thread only
  std::string name;
  NewFile target;
  PictureFile picture;
  int size = 0;
  FileIdentity identity;
  bool finished = false;  // under mutex_
  bool written = false;   // under mutex_, once finished
};

struct ThumbnailQueue::Held {
  std::shared_ptr<Job> job;  // a thumbnail, or null for a line
  std::string text;
  bool prompt = false;
};

// Prints at once while nothing is held, else holds the line behind the thumbnails before it.
class ThumbnailQueue::InOrderConsole : public Console {
 public:
  explicit InOrderConsole(ThumbnailQueue& queue) : queue_(queue) {}

  void printLine(std::string_view text) override { hold(text, false); }
  void printPrompt(std::string_view text) override { hold(text, true); }
  std::string readAnswer() override {
    queue_.finishAll();
    return queue_.console_.readAnswer();
  }
  std::string waitForKey() override {
    queue_.finishAll();
    return queue_.console_.waitForKey();
  }

 private:
  void hold(std::string_view text, bool prompt) {
    if (queue_.held_.empty()) {
      prompt ? queue_.console_.printPrompt(text) : queue_.console_.printLine(text);
      return;
    }
    queue_.held_.push_back(Held{nullptr, std::string(text), prompt});
    queue_.heldBytes_ += text.size();
    while (queue_.heldBytes_ > kMaxHeldBytes && !queue_.held_.empty()) {
      queue_.waitForFront();
      queue_.printWhatIsDone();
    }
  }

  ThumbnailQueue& queue_;
};

ThumbnailQueue::ThumbnailQueue(Console& console, ImageLibrary& images, int threads)
    : console_(console),
      output_(std::make_unique<InOrderConsole>(*this)),
      folders_(identities_, [this](std::uint64_t ticket) { finishUpTo(ticket); }) {
  if (threads > 1) {
    for (int i = 0; i < threads; ++i) {
      try {
        workers_.emplace_back(&ThumbnailQueue::work, this, images.makeAnother(memory_));
      } catch (const std::exception&) {
        // The system refused a thread (a limit on threads or address space) or its memory:
        // the workers made do the work, and without any each thumbnail is made at once.
        break;
      }
    }
  }
  if (workers_.empty()) {
    images_ = images.makeAnother(memory_);
  }
}

ThumbnailQueue::~ThumbnailQueue() {
  stopWorkers();
}

void ThumbnailQueue::stopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
}

void ThumbnailQueue::add(FolderNames& names, const std::string& name, NewFile target,
                         PictureFile picture, int size) {
  // Pending for a while on a worker, the thumbnail must be told apart from a picture that is
  // its file.
  FileIdentity identity;
  if (!workers_.empty()) {
    const std::optional<FileIdentity> known = identities_.of(target);
    if (!known) {
      target.discard();
      throw RunFailure("cannot tell which file " + target.path() + " is");
    }
    identity = *known;
  }
  const std::uint64_t ticket = ++lastTicket_;
  // Pending before anything can decide it: with one thread it is decided within this call.
  names.addPending(name, ticket);
  auto job = std::make_shared<Job>(Job{ticket, &names, name, std::move(target), std::move(picture),
                                       size, identity, false, false});
  held_.push_back(Held{job, {}, false});
  ++heldJobs_;
  if (workers_.empty()) {
    const bool written = makeThumbnailFile(*images_, job->picture, job->target, job->size).made;
    const std::lock_guard lock(mutex_);
    job->finished = true;
    job->written = written;
  } else {
    {
      const std::lock_guard lock(mutex_);
      waiting_.push_back(job);
    }
    changed_.notify_one();
  }
  printWhatIsDone();
  while (heldJobs_ > kJobsPerWorker * workers_.size()) {
    waitForFront();
    printWhatIsDone();
  }
}

std::optional<InputFile> ThumbnailQueue::openPicture(const std::string& path) {
  const auto open = [&]() -> std::optional<InputFile> {
    if (!isPlainFile(path)) {
      return std::nullopt;
    }
    return InputFile::openIfReadable(path);
  };
  std::optional<InputFile> input = open();
  if (!input || heldJobs_ == 0) {
    return input;
  }
  const std::optional<FileIdentity> identity = identities_.of(*input);
  std::uint64_t ticket = identity ? pendingTicketOf(*identity) : 0;
  if (ticket == 0) {
    return input;
  }
  // Closed while it is made, then looked up again: it may be gone when it was not written.
  input.reset();
  for (; ticket != 0; ticket = pendingTicketOf(*identity)) {
    finishUpTo(ticket);
  }
  return open();
}

std::uint64_t ThumbnailQueue::pendingTicketOf(const FileIdentity& identity) const {
  for (const Held& held : held_) {
    if (held.job != nullptr && held.job->identity == identity) {
      return held.job->ticket;
    }
  }
  return 0;
}

void ThumbnailQueue::finishUpTo(std::uint64_t ticket) {
  printWhatIsDone();
  while (!held_.empty() && held_.front().job->ticket <= ticket) {
    waitForFront();
    printWhatIsDone();
  }
}

void ThumbnailQueue::finishAll() {
  finishUpTo(lastTicket_);
}

void ThumbnailQueue::work(std::unique_ptr<ImageLibrary> images) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) {
        return;
      }
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    const bool written = makeThumbnailFile(*images, job->picture, job->target, job->size).made;
    job->picture.bytes = {};  // done with: only the pictures not yet thumbnailed stay held
    {
      const std::lock_guard lock(mutex_);
      job->finished = true;
      job->written = written;
    }
    changed_.notify_all();
  }
}

void ThumbnailQueue::printWhatIsDone() {
  while (!held_.empty()) {
    if (held_.front().job == nullptr) {
      const Held line = std::move(held_.front());
      held_.pop_front();
      heldBytes_ -= line.text.size();
      line.prompt ? console_.printPrompt(line.text) : console_.printLine(line.text);
      continue;
    }
    bool written = false;
    {
      const std::lock_guard lock(mutex_);
      if (!held_.front().job->finished) {
        return;
      }
      written = held_.front().job->written;
    }
    const std::shared_ptr<Job> job = std::move(held_.front().job);
    held_.pop_front();
    --heldJobs_;
    if (written) {
      job->names->written(job->name);
    } else {
      job->names->notWritten(job->name);
      ++notWritten_;
      console_.printLine("Error: Could not generate thumb for " + job->picture.path);
    }
  }
}

void ThumbnailQueue::waitForFront() {
  if (held_.empty() || held_.front().job == nullptr) {
    return;
  }
  const Job& job = *held_.front().job;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return job.finished; });
}

}  // namespace jotfeed
