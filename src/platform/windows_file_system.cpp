// The system calls of system_files.h on Windows, through the wide functions.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/system_files.h"
#include "platform/windows_text.h"

namespace jotfeed {

struct SystemFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// The volume that holds the entries of each folder asked about: Windows asks the volume itself
// for its serial number, which takes far longer than any other question about an open file.
struct FileIdentities::Volumes {
  std::mutex mutex;
  std::map<std::string, std::uint64_t> ofFolder;  // by the path that opens the folder
};

namespace {

// Every file is opened shared for deleting too: a file that one thread has open only to read
// it or to ask which file it is must not keep another thread from removing it (a thumbnail
// that could not be made would stay behind as an empty file).
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// `path` as the wide functions are given it. A path with the "\\?\" prefix reaches the file
// system as written: "/" would be no separator, and "." and ".." names of their own, also in
// the folder names a run adds to the user's folder (from an entry's date). Such a path on a
// drive or a share is made what Windows makes of it without the prefix, which it keeps, so
// that it still has no length limit.
std::wstring systemPath(const std::string& path) {
  std::wstring wide = toWide(path);
  if (!wide.starts_with(L"\\\\?\\")) {
    return wide;
  }
  std::wstring plain;
  if (wide.size() >= 7 && wide[5] == L':' && wide[6] == L'\\') {
    plain = wide.substr(4);  // "X:\..."
  } else if (wide.starts_with(L"\\\\?\\UNC\\")) {
    plain = L"\\\\" + wide.substr(8);
  } else {
    return wide;  // a volume named by its GUID, or another device's namespace: as written
  }
  const DWORD size = GetFullPathNameW(plain.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = size == 0 ? 0 : GetFullPathNameW(plain.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return wide;
  }
  full.resize(length);
  if (full.starts_with(L"\\\\")) {
    return full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")
               ? wide
               : L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

bool isHidden(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// What an entry with these attributes is; a link counts as what it points to, and a link that
// leads nowhere is nothing.
EntryKind kindOf(const std::wstring& path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return EntryKind::Nothing;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE target = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
      return EntryKind::Nothing;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(target, &information) != 0;
    CloseHandle(target);
    if (!known) {
      return EntryKind::Nothing;
    }
    attributes = information.dwFileAttributes;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

bool endsInSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

SystemFileHandle handleOf(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  return SystemFileHandle(std::make_unique<SystemFile>(SystemFile{handle}).release());
}

// Opens `path` for `access` as `disposition` says, shared for everything, not inherited by
// programs started later; null when that fails, with the reason in GetLastError.
SystemFileHandle openFile(const std::string& path, DWORD access, DWORD disposition) {
  return handleOf(CreateFileW(systemPath(path).c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opens what `path` names, file or folder, only to ask about it.
HANDLE openToAsk(const std::string& path, DWORD flags) {
  return CreateFileW(systemPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The serial number of the volume that holds `file`.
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
  if (path.starts_with("\\\\?\\")) {
    // "." stays a name of its own where systemPath leaves such a path as written. A folder
    // opens with its separator after it, the root of a drive too.
    return path.substr(0, separator + 1);
  }
  if (separator != std::string::npos) {
    return path.substr(0, separator + 1) + ".";
  }
  if (path.size() >= 2 && path[1] == ':') {
    return path.substr(0, 2) + ".";
  }
  return ".";
}

// The volume that holds the entries of the folder in which `path` names one: the folder's own
// volume, or the one mounted on it. Each folder's answer is kept in `volumes`.
std::optional<std::uint64_t> volumeOfEntriesIn(FileIdentities::Volumes& volumes,
                                               const std::string& path) {
  const std::string folder = folderToOpen(path);
  {
    const std::lock_guard lock(volumes.mutex);
    if (const auto found = volumes.ofFolder.find(folder); found != volumes.ofFolder.end()) {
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
    const std::lock_guard lock(volumes.mutex);
    volumes.ofFolder.emplace(folder, *volume);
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
std::optional<FileIdentity> identityInFolder(FileIdentities::Volumes& volumes, HANDLE file,
                                             const std::string& path) {
  const std::optional<std::uint64_t> index = fileIndexOf(file);
  const std::optional<std::uint64_t> volume =
      index ? volumeOfEntriesIn(volumes, path) : std::nullopt;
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

void SystemFileCloser::operator()(SystemFile* file) const {
  const std::unique_ptr<SystemFile> owned(file);
  if (owned->handle != INVALID_HANDLE_VALUE) {
    CloseHandle(owned->handle);
  }
}

Entry lookUpEntry(const std::string& path) {
  const std::wstring wide = systemPath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return {kindOf(wide, attributes), isHidden(attributes)};
}

void walkFolder(const std::string& dir,
                const std::function<bool(std::string_view name, bool isPlainFile)>& take) {
  std::string folder = dir;
  if (!folder.empty() && !endsInSeparator(folder)) {
    folder += kPathSeparator;
  }
  const std::wstring wideFolder = systemPath(folder);
  WIN32_FIND_DATAW item;
  const HANDLE search = FindFirstFileExW((wideFolder + L"*").c_str(), FindExInfoBasic, &item,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  for (bool more = true; more;) {
    const std::wstring_view name = item.cFileName;
    if (name != L"." && name != L"..") {
      // An entry listed under a device's name (made through "\\?\") is never opened.
      const std::string utf8 = toUtf8(name);
      const DWORD attributes = item.dwFileAttributes;
      const bool plain = !isHidden(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                         !hasDeviceName(utf8) &&
                         kindOf(wideFolder + item.cFileName, attributes) == EntryKind::File;
      more = take(utf8, plain);
    }
    if (more && FindNextFileW(search, &item) == 0) {
      break;
    }
  }
  FindClose(search);
}

bool makeFolder(const std::string& path) {
  return CreateDirectoryW(systemPath(path).c_str(), nullptr) != 0;
}

void letOversizedWritesFail() {
  // Windows has no file size limit that ends a process: a write that cannot be made fails.
}

FileIdentities::FileIdentities() : volumes_(std::make_unique<Volumes>()) {}

FileIdentities::~FileIdentities() = default;

std::optional<FileIdentity> identityOfPath(FileIdentities::Volumes& volumes,
                                           const std::string& path) {
  HANDLE file = openToAsk(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::optional<FileIdentity> identity;
  if (!isLink(file)) {
    identity = identityInFolder(volumes, file, path);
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

std::optional<FileIdentity> identityOfFile(FileIdentities::Volumes& volumes, const SystemFile& file,
                                           const std::string& path) {
  if ((GetFileAttributesW(systemPath(path).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return identityInFolder(volumes, file.handle, path);
  }
  return identityThroughLink(file.handle);
}

SystemFileHandle openForReading(const std::string& path) {
  return openFile(path, GENERIC_READ, OPEN_EXISTING);
}

std::optional<std::uint64_t> sizeOf(const SystemFile& file) {
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.handle, &size) == 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t readFromFile(SystemFile& file, char* buffer, std::size_t capacity) {
  const DWORD chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
  DWORD got = 0;
  if (ReadFile(file.handle, buffer, chunk, &got, nullptr) == 0) {
    throw RunFailure("cannot read input file");
  }
  return got;
}

CreatedFile createNewFile(const std::string& path) {
  // CREATE_NEW: nothing of that name is ever replaced.
  CreatedFile created;
  created.file = openFile(path, GENERIC_WRITE, CREATE_NEW);
  if (!created.file) {
    // A folder or an entry that cannot be opened in the way counts as a name taken too.
    const DWORD error = GetLastError();
    created.nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                        GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  return created;
}

SystemFileHandle openOutputFile(const std::string& path) {
  return openFile(path, GENERIC_WRITE, CREATE_ALWAYS);
}

void writeToFile(SystemFile& file, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(file.handle, data, chunk, &written, nullptr) == 0 || written == 0) {
      throw RunFailure("cannot write " + what);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

bool closeFile(SystemFileHandle file) {
  const std::unique_ptr<SystemFile> owned(file.release());
  return owned->handle != INVALID_HANDLE_VALUE && CloseHandle(owned->handle) != 0;
}

void closeInPlace(SystemFile& file) {
  if (file.handle != INVALID_HANDLE_VALUE) {
    CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
  }
}

void removeFile(const char* path) {
  DeleteFileW(systemPath(path).c_str());
}

void removeEmptyFolder(const char* path) {
  RemoveDirectoryW(systemPath(path).c_str());
}

}  // namespace jotfeed
