// The system calls of system_files.h on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/system_files.h"

namespace jotfeed {

// Wraps POSIX descriptors in an owning handle and reports a failed call as an empty value, a null
// handle or false; a failed read or write throws RunFailure instead. Path queries use stat, so a
// link is judged by its target. An fd of -1 marks a file already closed, and the closing functions
// all check for it.
struct SystemFile {
  int fd = -1;
};

// POSIX keeps nothing: every identity comes from one stat.
struct FileIdentities::Volumes {};

namespace {

bool isHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

// "folder/.inner" gives ".inner"; a path ending in a slash gives an empty name, which counts as
// not hidden.
std::string_view lastName(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

bool isRegular(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileIdentity> identityOf(const struct stat& info) {
  return FileIdentity{info.st_dev, info.st_ino};
}

// A negative fd allocates nothing, so the errno of the failed open is still there for
// createNewFile.
SystemFileHandle handleOf(int fd) {
  return fd >= 0 ? SystemFileHandle(std::make_unique<SystemFile>(SystemFile{fd}).release())
                 : nullptr;
}

}  // namespace

void SystemFileCloser::operator()(SystemFile* file) const {
  const std::unique_ptr<SystemFile> owned(file);
  if (owned->fd >= 0) {
    ::close(owned->fd);
  }
}

Entry lookUpEntry(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return {};
  }
  // A pipe, socket or device exists but is reported as Nothing.
  const EntryKind kind = S_ISREG(info.st_mode)   ? EntryKind::File
                         : S_ISDIR(info.st_mode) ? EntryKind::Folder
                                                 : EntryKind::Nothing;
  // Hidden goes by the name in the path, even where the kind comes from a link's target.
  return {kind, isHiddenName(lastName(path))};
}

void walkFolder(const std::string& dir,
                const std::function<bool(std::string_view name, bool isPlainFile)>& take) {
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) {
    return;
  }
  std::string path = dir;
  if (!path.empty() && path.back() != kPathSeparator) {
    path += kPathSeparator;
  }
  // One buffer serves every link: for "pics" it holds "pics/", is cut back to 5 characters and
  // gets the next name.
  const std::size_t folderLength = path.size();
  for (const dirent* item = readdir(folder); item != nullptr; item = readdir(folder)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    bool plain = false;
    // Hidden names still reach take, as not plain, without costing a stat.
    if (!isHiddenName(name)) {
      if (item->d_type == DT_REG) {
        plain = true;
      } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
        path.resize(folderLength);
        path += name;
        plain = isRegular(path);  // a link counts as what it points to
      }
    }
    // The name points into the entry, which the next readdir may overwrite, so take must copy what
    // it keeps. Leaving by break still reaches closedir.
    if (!take(name, plain)) {
      break;
    }
  }
  closedir(folder);
}

// False also when the name is already taken, even by a folder.
bool makeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0;
}

void letOversizedWritesFail() {
  // Ignored, the signal leaves the write to fail with EFBIG, which every writer handles.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

FileIdentities::FileIdentities() : volumes_(std::make_unique<Volumes>()) {}

FileIdentities::~FileIdentities() = default;

std::optional<FileIdentity> identityOfPath(FileIdentities::Volumes&, const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? identityOf(info) : std::nullopt;
}

// Asks the open descriptor, so the answer holds even if the path has since been renamed or
// replaced.
std::optional<FileIdentity> identityOfFile(FileIdentities::Volumes&, const SystemFile& file,
                                           const std::string&) {
  struct stat info;
  return fstat(file.fd, &info) == 0 ? identityOf(info) : std::nullopt;
}

SystemFileHandle openForReading(const std::string& path) {
  return handleOf(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::optional<std::uint64_t> sizeOf(const SystemFile& file) {
  struct stat info;
  if (fstat(file.fd, &info) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

// May return less than capacity; 0 means the end of the file. A read interrupted by a signal is
// repeated.
std::size_t readFromFile(SystemFile& file, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, capacity);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      throw RunFailure("cannot read input file");
    }
  }
}

CreatedFile createNewFile(const std::string& path) {
  // O_EXCL also refuses a dangling link instead of creating the file it points to.
  CreatedFile created;
  created.file = handleOf(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  created.nameTaken = !created.file && errno == EEXIST;
  return created;
}

// An existing file loses its content here, before anything is written.
SystemFileHandle openOutputFile(const std::string& path) {
  return handleOf(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

void writeToFile(SystemFile& file, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t written = ::write(file.fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write may be short: if 4 of 10 bytes are taken, the loop goes on with the other 6. Zero
    // counts as failure, or the loop might never end.
    if (written <= 0) {
      throw RunFailure("cannot write " + what);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The handle must not be null. Releasing it first keeps its closer from closing the descriptor
// again; false also comes back for a file closeInPlace already closed.
bool closeFile(SystemFileHandle file) {
  const std::unique_ptr<SystemFile> owned(file.release());
  return owned->fd >= 0 && ::close(owned->fd) == 0;
}

void closeInPlace(SystemFile& file) {
  if (file.fd >= 0) {
    ::close(file.fd);
    // The handle still owns the struct; without -1, its later close could hit an unrelated file
    // that was given the same number.
    file.fd = -1;
  }
}

void removeFile(const char* path) {
  unlink(path);
}

// rmdir refuses a folder that still holds something, which is how RunFiles::removeEverything
// spares folders not left empty.
void removeEmptyFolder(const char* path) {
  rmdir(path);
}

}  // namespace jotfeed
