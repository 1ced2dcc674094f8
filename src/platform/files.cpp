// The rules of file_system.h that both systems share, on the system calls of system_files.h.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/run_files.h"
#include "platform/system_files.h"
#include "text/text.h"

namespace jotfeed {

namespace {

bool holdsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

// A folder path that can be looked into: byte 0 ends a path for the system, which would find
// another file than the one named, and a device is no folder.
bool canList(const std::string& dir) {
  return !holdsNul(dir) && !hasDeviceName(dir);
}

// A path that can name something: the empty path names nothing.
bool canName(const std::string& path) {
  return !path.empty() && canList(path);
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         sameIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

// True when `dir` directly holds a plain file whose name passes `matches`.
template <typename Match>
bool hasPlainFileWhere(const std::string& dir, Match matches) {
  if (!canList(dir)) {
    return false;
  }
  bool found = false;
  walkFolder(dir, [&](std::string_view name, bool plain) {
    found = plain && matches(name);
    return !found;
  });
  return found;
}

}  // namespace

bool isPlainFile(const std::string& path) {
  if (!canName(path)) {
    return false;
  }
  const Entry entry = lookUpEntry(path);
  return entry.kind == EntryKind::File && !entry.hidden;
}

bool isDirectory(const std::string& path) {
  return canName(path) && lookUpEntry(path).kind == EntryKind::Folder;
}

bool hasPlainFileEndingWith(const std::string& dir, const std::string& suffix) {
  return hasPlainFileWhere(
      dir, [&](std::string_view name) { return endsWithIgnoringCase(name, suffix); });
}

std::vector<FolderItem> listFolder(const std::string& dir) {
  std::vector<FolderItem> items;
  if (canList(dir)) {
    walkFolder(dir, [&](std::string_view name, bool plain) {
      items.push_back({std::string(name), plain});
      return true;
    });
  }
  return items;
}

void makeFolderUnlessThere(const std::string& path) {
  if (!canName(path)) {
    throw RunFailure("cannot create folder " + path);
  }
  RunFiles& run = RunFiles::ofProcess();
  const RunFiles::Hold held = run.hold();
  if (makeFolder(path)) {
    try {
      run.addFolder(path);
    } catch (...) {
      removeEmptyFolder(path.c_str());  // not known as the run's, it would stay after a cancel
      throw;
    }
  } else if (!isDirectory(path)) {  // made a moment ago by another process counts as there
    throw RunFailure("cannot create folder " + path);
  }
}

std::optional<FileIdentity> FileIdentities::of(const std::string& path) {
  return canName(path) ? identityOfPath(*volumes_, path) : std::nullopt;
}

std::optional<FileIdentity> FileIdentities::of(const InputFile& file) {
  return identityOfFile(*volumes_, *file.file_, file.path_);
}

std::optional<FileIdentity> FileIdentities::of(const NewFile& file) {
  const RunFiles::Hold held = RunFiles::ofProcess().hold();
  if (!file.file_) {
    return std::nullopt;  // closed already
  }
  return identityOfFile(*volumes_, *file.file_, file.path_);
}

InputFile::InputFile(const std::string& path) {
  std::optional<InputFile> file = openIfReadable(path);
  if (!file) {
    throw RunFailure("cannot open " + path);
  }
  path_ = std::move(file->path_);
  file_ = std::move(file->file_);
  size_ = file->size_;
}

std::optional<InputFile> InputFile::openIfReadable(const std::string& path) {
  SystemFileHandle file = canName(path) ? openForReading(path) : nullptr;
  const std::optional<std::uint64_t> size = file ? sizeOf(*file) : std::nullopt;
  if (!size) {
    return std::nullopt;
  }
  return InputFile(path, std::move(file), *size);
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
  return readFromFile(*file_, buffer, capacity);
}

std::optional<NewFile> NewFile::create(const std::string& path) {
  if (!canName(path)) {
    throw RunFailure("cannot create " + path);
  }
  RunFiles& run = RunFiles::ofProcess();
  const RunFiles::Hold held = run.hold();
  CreatedFile created = createNewFile(path);
  if (created.file) {
    NewFile file(path, std::move(created.file));
    try {
      run.addCreated(path, file.file_.get());
    } catch (...) {
      // Not known as the run's, it could not be removed when the run ends early.
      file.file_.reset();
      removeFile(path.c_str());
      throw;
    }
    return file;
  }
  if (created.nameTaken) {
    return std::nullopt;
  }
  throw RunFailure("cannot create " + path);
}

NewFile::~NewFile() {
  if (file_) {
    RunFiles& run = RunFiles::ofProcess();
    const RunFiles::Hold held = run.hold();
    file_.reset();
    run.closedUnfinished(path_);
  }
}

void NewFile::write(std::string_view bytes) {
  const RunFiles::Hold held = RunFiles::ofProcess().hold();
  writeToFile(*file_, bytes.data(), bytes.size(), path_);
}

void NewFile::close() {
  if (!file_) {
    return;
  }
  RunFiles& run = RunFiles::ofProcess();
  const RunFiles::Hold held = run.hold();
  if (!closeFile(std::move(file_))) {
    run.closedUnfinished(path_);
    throw RunFailure("cannot close " + path_);  // unfinished: removed if the run ends early
  }
  run.finished(path_);
}

void NewFile::discard() {
  RunFiles& run = RunFiles::ofProcess();
  const RunFiles::Hold held = run.hold();
  file_.reset();
  // Once swept away, the name may be another writer's file by now.
  if (run.forget(path_)) {
    removeFile(path_.c_str());
  }
}

namespace {
constexpr std::size_t kOutputBufferSize = 1 << 16;
}  // namespace

OutputFile::OutputFile(const std::string& path, OnCancel onCancel)
    : partOfRun_(onCancel == OnCancel::Removed) {
  buffer_.reserve(kOutputBufferSize);
  if (canName(path)) {
    if (partOfRun_) {
      RunFiles& run = RunFiles::ofProcess();
      const RunFiles::Hold held = run.hold();
      file_ = openOutputFile(path);
      if (file_) {
        run.addWritten(path, file_.get());
      }
    } else {
      file_ = openOutputFile(path);
    }
  }
  if (!file_) {
    throw RunFailure("cannot create " + path);
  }
}

OutputFile::~OutputFile() {
  if (file_) {
    // Reached only when a failure is already on its way: keep what can still be written.
    try {
      flush();
    } catch (const RunFailure&) {
    }
    if (partOfRun_) {
      RunFiles& run = RunFiles::ofProcess();
      const RunFiles::Hold held = run.hold();
      run.closed(file_.get());
      file_.reset();
    }
  }
}

void OutputFile::write(std::string_view bytes) {
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() > kOutputBufferSize) {
    flush();
  }
  if (bytes.size() >= kOutputBufferSize) {
    writeNow(bytes.data(), bytes.size());
    return;
  }
  buffer_.append(bytes);
}

void OutputFile::flush() {
  if (!buffer_.empty()) {
    const std::string pending = std::move(buffer_);
    buffer_.clear();
    writeNow(pending.data(), pending.size());
  }
}

void OutputFile::writeNow(const char* data, std::size_t size) {
  if (partOfRun_) {
    const RunFiles::Hold held = RunFiles::ofProcess().hold();
    writeToFile(*file_, data, size, "output file");
  } else {
    writeToFile(*file_, data, size, "output file");
  }
}

void OutputFile::close() {
  flush();
  if (!file_) {
    throw RunFailure("cannot close output file");
  }
  bool closed = false;
  if (partOfRun_) {
    RunFiles& run = RunFiles::ofProcess();
    const RunFiles::Hold held = run.hold();
    run.closed(file_.get());
    closed = closeFile(std::move(file_));
  } else {
    closed = closeFile(std::move(file_));
  }
  if (!closed) {
    throw RunFailure("cannot close output file");
  }
}

}  // namespace jotfeed
