#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/system_files.h"
#include "platform/windows_text.h"

namespace jotfeed {

namespace {

bool holdsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

// The attributes of what `path` names; INVALID_FILE_ATTRIBUTES when it names nothing.
DWORD attributesOf(const std::string& path) {
  if (path.empty() || holdsNul(path)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(toWide(path).c_str());
}

bool isHidden(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

enum class Kind { Nothing, File, Folder };

// What an entry with these attributes is; a link counts as what it points to, and a link that
// leads nowhere is nothing.

Kind kindOf(const std::wstring& path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Kind::Nothing;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link counts as what it points to.
    const HANDLE target =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
      return Kind::Nothing;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(target, &information) != 0;
    CloseHandle(target);
    if (!known) {
      return Kind::Nothing;
    }
    attributes = information.dwFileAttributes;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::File;
}

Kind kindOf(const std::string& path) {
  if (path.empty() || holdsNul(path)) {
    return Kind::Nothing;
  }
  const std::wstring wide = toWide(path);
  return kindOf(wide, GetFileAttributesW(wide.c_str()));
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         sameIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

bool endsInSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

// Calls `take` with the long name of each entry directly in `dir` but "." and "..", and
// whether it is a plain file, until `take` returns false.
template <typename Take>
void visitFolder(const std::string& dir, Take take) {
  if (holdsNul(dir)) {
    return;
  }
  std::string folder = dir;
  if (!folder.empty() && !endsInSeparator(folder)) {
    folder += kPathSeparator;
  }
  const std::wstring wideFolder = toWide(folder);
  WIN32_FIND_DATAW item;
  const HANDLE search = FindFirstFileExW((wideFolder + L"*").c_str(), FindExInfoBasic, &item,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  for (bool more = true; more;) {
    const std::wstring_view name = item.cFileName;
    if (name != L"." && name != L"..") {
      const DWORD attributes = item.dwFileAttributes;
      const bool plain = !isHidden(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                         kindOf(wideFolder + item.cFileName, attributes) == Kind::File;
      more = take(toUtf8(name), plain);
    }
    if (more && FindNextFileW(search, &item) == 0) {
      break;
    }
  }
  FindClose(search);
}

// True when `dir` directly holds a plain file whose name passes `matches`.
template <typename Match>
bool hasPlainFileWhere(const std::string& dir, Match matches) {
  bool found = false;
  visitFolder(dir, [&](const std::string& name, bool plain) {
    found = plain && matches(name);
    return !found;
  });
  return found;
}

// The shared file classes keep an open file as an int. A handle's value fits in 32 bits (Windows
// keeps it so for 32-bit programs, and it may be cut to 32 bits and sign-extended back), and
// INVALID_HANDLE_VALUE becomes -1, their number for no file.
int numberOf(HANDLE file) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(file));
}

HANDLE handleOf(int file) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

// Opens `path` for `access` as `disposition` says, shared for reading and writing, not
// inherited by programs started later; -1 when that fails, with the reason in GetLastError.
int openFile(const std::string& path, DWORD access, DWORD disposition) {
  if (path.empty() || holdsNul(path)) {
    SetLastError(ERROR_INVALID_NAME);
    return -1;
  }
  return numberOf(CreateFileW(toWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool isPlainFile(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return !isHidden(attributes) && kindOf(toWide(path), attributes) == Kind::File;
}

bool isDirectory(const std::string& path) {
  return kindOf(path) == Kind::Folder;
}

bool hasPlainFileEndingWith(const std::string& dir, const std::string& suffix) {
  return hasPlainFileWhere(
      dir, [&](std::string_view name) { return endsWithIgnoringCase(name, suffix); });
}

namespace {

// Opens what `path` names, file or folder, only to ask about it.
HANDLE openToAsk(const std::string& path, DWORD flags) {
  return CreateFileW(toWide(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The serial number of the volume that holds `file`. Windows asks the volume itself for it,
// which takes far longer than any other question about an open file.
std::optional<std::uint64_t> volumeOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(file, &information) == 0) {
    return std::nullopt;
  }
  return information.dwVolumeSerialNumber;
}

// The folder part of `path`, up to and including its last separator (or its drive), as a path
// that opens that folder.
std::string folderToOpen(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) {
    return path.substr(0, separator + 1) + ".";
  }
  if (path.size() >= 2 && path[1] == ':') {
    return path.substr(0, 2) + ".";
  }
  return ".";
}

// The volume that holds the entries of the folder in which `path` names one: the folder's own
// volume, or the one mounted on it. A run asks for the same few folders again and again, so
// each folder's answer is kept for the rest of the run.
std::optional<std::uint64_t> volumeOfEntriesIn(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::uint64_t> known;
  const std::string folder = folderToOpen(path);
  {
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(folder); found != known.end()) {
      return found->second;
    }
  }
  const HANDLE handle = openToAsk(folder, 0);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> volume = volumeOf(handle);
  CloseHandle(handle);
  if (volume) {
    const std::lock_guard lock(mutex);
    known.emplace(folder, *volume);
  }
  return volume;
}

// The file index of an open file: what tells two files of one volume apart.
std::optional<std::uint64_t> fileIndexOf(HANDLE file) {
  IO_STATUS_BLOCK status;
  FILE_INTERNAL_INFORMATION information;
  if (NtQueryInformationFile(file, &status, &information, sizeof information,
                             FileInternalInformation) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(information.IndexNumber.QuadPart);
}

bool isLink(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO information;
  return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &information,
                                      sizeof information) != 0 &&
         (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The identity of the open file `file`, which `path` names itself, not through a link: its
// volume is that of the entries of its folder.
std::optional<FileIdentity> identityOf(HANDLE file, const std::string& path) {
  const std::optional<std::uint64_t> index = fileIndexOf(file);
  const std::optional<std::uint64_t> volume = index ? volumeOfEntriesIn(path) : std::nullopt;
  if (!volume) {
    return std::nullopt;
  }
  return FileIdentity{*volume, *index};
}

// The identity of the open file `file`, reached through a link: it may lie on any volume.
std::optional<FileIdentity> identityThroughLink(HANDLE file) {
  const std::optional<std::uint64_t> index = fileIndexOf(file);
  const std::optional<std::uint64_t> volume = index ? volumeOf(file) : std::nullopt;
  if (!volume) {
    return std::nullopt;
  }
  return FileIdentity{*volume, *index};
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  if (path.empty() || holdsNul(path)) {
    return std::nullopt;
  }
  HANDLE file = openToAsk(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::optional<FileIdentity> identity;
  if (!isLink(file)) {
    identity = identityOf(file, path);
  } else {
    // A link counts as what it points to, which may be on any volume.
    CloseHandle(file);
    file = openToAsk(path, 0);
    if (file == INVALID_HANDLE_VALUE) {
      return std::nullopt;
    }
    identity = identityThroughLink(file);
  }
  CloseHandle(file);
  return identity;
}

std::vector<FolderItem> listFolder(const std::string& dir) {
  std::vector<FolderItem> items;
  visitFolder(dir, [&](std::string name, bool plain) {
    items.push_back({std::move(name), plain});
    return true;
  });
  return items;
}

void letOversizedWritesFail() {
  // Windows has no file size limit that ends a process: a write that cannot be made fails.
}

void makeFolderUnlessThere(const std::string& path) {
  if (path.empty() || holdsNul(path)) {
    throw RunFailure("cannot create folder " + path);
  }
  if (!CreateDirectoryW(toWide(path).c_str(), nullptr) && !isDirectory(path)) {
    throw RunFailure("cannot create folder " + path);
  }
}

std::optional<InputFile> InputFile::openIfReadable(const std::string& path) {
  InputFile file;
  file.fd_ = openFile(path, GENERIC_READ, OPEN_EXISTING);
  LARGE_INTEGER size;
  if (file.fd_ < 0 || GetFileSizeEx(handleOf(file.fd_), &size) == 0) {
    return std::nullopt;
  }
  file.size_ = static_cast<std::uint64_t>(size.QuadPart);
  file.path_ = path;
  return file;
}

std::optional<FileIdentity> InputFile::identity() const {
  const HANDLE file = handleOf(fd_);
  if ((attributesOf(path_) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return identityOf(file, path_);
  }
  return identityThroughLink(file);
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
  const DWORD chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (ReadFile(handleOf(fd_), buffer, chunk, &got, nullptr) == 0) {
    throw RunFailure("cannot read input file");
  }
  return got;
}

std::optional<NewFile> NewFile::create(const std::string& path) {
  if (path.empty() || holdsNul(path)) {
    throw RunFailure("cannot create " + path);
  }
  // CREATE_NEW: nothing of that name is ever replaced.
  const int fd = openFile(path, GENERIC_WRITE, CREATE_NEW);
  if (fd >= 0) {
    // Made new, the file is no link: it lies in its folder.
    const std::optional<FileIdentity> identity = identityOf(handleOf(fd), path);
    if (!identity) {
      CloseHandle(handleOf(fd));
      throw RunFailure("cannot create " + path);
    }
    return NewFile(path, fd, *identity);
  }
  // A folder or an entry that cannot be opened in the way counts as a name taken too.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
      attributesOf(path) != INVALID_FILE_ATTRIBUTES) {
    return std::nullopt;
  }
  throw RunFailure("cannot create " + path);
}

int openOutputFile(const std::string& path) {
  return openFile(path, GENERIC_WRITE, CREATE_ALWAYS);
}

void writeToFile(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(handleOf(fd), data, chunk, &written, nullptr) == 0 || written == 0) {
      throw RunFailure("cannot write " + what);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

bool closeFile(int fd) {
  return CloseHandle(handleOf(fd)) != 0;
}

void removeFile(const std::string& path) {
  if (!path.empty() && !holdsNul(path)) {
    DeleteFileW(toWide(path).c_str());
  }
}

}  // namespace jotfeed
