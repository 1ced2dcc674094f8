#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/system_files.h"

namespace jotfeed {

namespace {

bool holdsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

bool isHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

std::string_view lastName(const std::string& path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

bool isRegular(const std::string& path) {
  struct stat info;
  return !holdsNul(path) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) {
    return false;
  }
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = tail[i];
    char b = suffix[i];
    if (a >= 'A' && a <= 'Z') {
      a = static_cast<char>(a - 'A' + 'a');
    }
    if (b >= 'A' && b <= 'Z') {
      b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) {
      return false;
    }
  }
  return true;
}

// Calls `take` with the name of each plain file directly in `dir` that passes `matches`,
// until `take` returns false.
template <typename Match, typename Take>
void visitPlainFilesWhere(const std::string& dir, Match matches, Take take) {
  if (holdsNul(dir)) {
    return;
  }
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) {
    return;
  }
  for (bool more = true; more;) {
    const dirent* item = readdir(folder);
    if (item == nullptr) {
      break;
    }
    const std::string_view name = item->d_name;
    if (isHiddenName(name) || !matches(name)) {
      continue;
    }
    std::string path = dir;
    if (!path.empty() && path.back() != kPathSeparator) {
      path += kPathSeparator;
    }
    if (isRegular(path + std::string(name))) {
      more = take(name);
    }
  }
  closedir(folder);
}

// True when `dir` directly holds a plain file whose name passes `matches`.
template <typename Match>
bool hasPlainFileWhere(const std::string& dir, Match matches) {
  bool found = false;
  visitPlainFilesWhere(dir, matches, [&](std::string_view) {
    found = true;
    return false;
  });
  return found;
}

}  // namespace

bool isPlainFile(const std::string& path) {
  return !isHiddenName(lastName(path)) && isRegular(path);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return !holdsNul(path) && !path.empty() && stat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

bool hasPlainFileEndingWith(const std::string& dir, const std::string& suffix) {
  return hasPlainFileWhere(
      dir, [&](std::string_view name) { return endsWithIgnoringCase(name, suffix); });
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat info;
  if (holdsNul(path) || path.empty() || stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FileIdentity{info.st_dev, info.st_ino};
}

std::vector<FolderItem> listFolder(const std::string& dir) {
  std::vector<FolderItem> items;
  if (holdsNul(dir)) {
    return items;
  }
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) {
    return items;
  }
  std::string path = dir;
  if (!path.empty() && path.back() != kPathSeparator) {
    path += kPathSeparator;
  }
  const std::size_t folderLength = path.size();
  for (const dirent* item = readdir(folder); item != nullptr; item = readdir(folder)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    bool plain = false;
    if (!isHiddenName(name)) {
      if (item->d_type == DT_REG) {
        plain = true;
      } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
        path.resize(folderLength);
        path += name;
        plain = isRegular(path);  // a link counts as what it points to
      }
    }
    items.push_back({std::string(name), plain});
  }
  closedir(folder);
  return items;
}

void letOversizedWritesFail() {
  // Ignored, the signal leaves the write to fail with EFBIG, which every writer handles.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void makeFolderUnlessThere(const std::string& path) {
  if (holdsNul(path)) {
    throw RunFailure("cannot create folder " + path);
  }
  if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectory(path))) {
    throw RunFailure("cannot create folder " + path);
  }
}

std::optional<InputFile> InputFile::openIfReadable(const std::string& path) {
  InputFile file;
  if (!holdsNul(path)) {
    file.fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  struct stat info;
  if (file.fd_ < 0 || fstat(file.fd_, &info) != 0) {
    return std::nullopt;
  }
  file.size_ = static_cast<std::uint64_t>(info.st_size);
  file.path_ = path;
  return file;
}

std::optional<FileIdentity> InputFile::identity() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) {
    return std::nullopt;
  }
  return FileIdentity{info.st_dev, info.st_ino};
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      throw RunFailure("cannot read input file");
    }
  }
}

std::optional<NewFile> NewFile::create(const std::string& path) {
  if (holdsNul(path)) {
    throw RunFailure("cannot create " + path);
  }
  // O_EXCL also refuses a dangling link instead of creating the file it points to.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
      ::close(fd);
      throw RunFailure("cannot create " + path);
    }
    return NewFile(path, fd, {info.st_dev, info.st_ino});
  }
  if (errno == EEXIST) {
    return std::nullopt;
  }
  throw RunFailure("cannot create " + path);
}

int openOutputFile(const std::string& path) {
  if (holdsNul(path)) {
    return -1;
  }
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void writeToFile(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw RunFailure("cannot write " + what);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

bool closeFile(int fd) {
  return ::close(fd) == 0;
}

void removeFile(const std::string& path) {
  unlink(path.c_str());
}

}  // namespace jotfeed
