#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/system_files.h"

namespace jotfeed {

InputFile::InputFile(const std::string& path) {
  std::optional<InputFile> file = openIfReadable(path);
  if (!file) {
    throw RunFailure("cannot open " + path);
  }
  path_ = std::move(file->path_);
  fd_ = std::exchange(file->fd_, -1);
  size_ = file->size_;
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputFile::~InputFile() {
  if (fd_ >= 0) {
    closeFile(fd_);
  }
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      identity_(other.identity_) {}

NewFile::~NewFile() {
  if (fd_ >= 0) {
    closeFile(fd_);
  }
}

void NewFile::write(std::string_view bytes) {
  writeToFile(fd_, bytes.data(), bytes.size(), path_);
}

void NewFile::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && !closeFile(fd)) {
    throw RunFailure("cannot close " + path_);
  }
}

void NewFile::discard() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0) {
    closeFile(fd);
  }
  removeFile(path_);
}

namespace {
constexpr std::size_t kOutputBufferSize = 1 << 16;
}  // namespace

OutputFile::OutputFile(const std::string& path) : fd_(openOutputFile(path)) {
  if (fd_ < 0) {
    throw RunFailure("cannot create " + path);
  }
  buffer_.reserve(kOutputBufferSize);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    // Reached only when a failure is already on its way: keep what can still be written.
    try {
      flush();
    } catch (const RunFailure&) {
    }
    closeFile(fd_);
  }
}

void OutputFile::write(std::string_view bytes) {
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() > kOutputBufferSize) {
    flush();
  }
  if (bytes.size() >= kOutputBufferSize) {
    writeToFile(fd_, bytes.data(), bytes.size(), "output file");
    return;
  }
  buffer_.append(bytes);
}

void OutputFile::flush() {
  if (!buffer_.empty()) {
    const std::string pending = std::move(buffer_);
    buffer_.clear();
    writeToFile(fd_, pending.data(), pending.size(), "output file");
  }
}

void OutputFile::close() {
  flush();
  if (!closeFile(std::exchange(fd_, -1))) {
    throw RunFailure("cannot close output file");
  }
}

}  // namespace jotfeed
