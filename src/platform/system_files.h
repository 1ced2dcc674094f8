// The system calls under file_system.h, one set per platform (posix_file_system.cpp or
// windows_file_system.cpp). files.cpp keeps the rules both systems share (byte 0 and the empty
// path name nothing, the picture probe, the buffering and counting of files) and calls these
// only with paths that are neither empty nor hold byte 0 nor pass through a device name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace jotfeed {

// Each platform defines SystemFile (file_system.h), its open file: a descriptor on POSIX, a
// handle on Windows; and FileIdentities::Volumes, what it keeps for one FileIdentities.

// Whether a name on the way of `path`, its last or a folder's, is one that the system takes
// for a device whatever folder it is in (on Windows CON, NUL, COM1 and the like, with anything
// after them): such a path names neither a file nor a folder, and it is never opened, so that
// no run reads a serial port or writes to the null device. Never on POSIX.
bool hasDeviceName(std::string_view path);

// What a path leads to: a link counts as what it points to, and one that leads nowhere is
// nothing. Hidden is what isPlainFile leaves out.
enum class EntryKind { Nothing, File, Folder };
struct Entry {
  EntryKind kind = EntryKind::Nothing;
  bool hidden = false;
};
Entry lookUpEntry(const std::string& path);

// Calls `take` with the name of each entry directly in `dir` (ending in the separator or not;
// empty for the working folder) but "." and "..", and whether isPlainFile holds for it, until
// `take` returns false. Calls nothing when `dir` cannot be read.
void walkFolder(const std::string& dir,
                const std::function<bool(std::string_view name, bool isPlainFile)>& take);

// Creates one folder; false when that fails for any reason, one of that name being there too.
bool makeFolder(const std::string& path);

// The identity of the file at `path`; nullopt when there is none. `volumes` is the cache the
// platform keeps for one FileIdentities object.
std::optional<FileIdentity> identityOfPath(FileIdentities::Volumes& volumes,
                                           const std::string& path);

// The identity of `file`, opened by `path` (through a link or not).
std::optional<FileIdentity> identityOfFile(FileIdentities::Volumes& volumes, const SystemFile& file,
                                           const std::string& path);

// Opens `path` for reading; null when that fails.
SystemFileHandle openForReading(const std::string& path);

// The size of `file` as the system tells it; nullopt when it cannot.
std::optional<std::uint64_t> sizeOf(const SystemFile& file);

// Reads up to `capacity` bytes; 0 only at the end. Throws RunFailure when reading fails.
std::size_t readFromFile(SystemFile& file, char* buffer, std::size_t capacity);

// A file created where nothing of its name was, or the reason why there is none.
struct CreatedFile {
  SystemFileHandle file;   // null when not created
  bool nameTaken = false;  // not created because something of that name is there
};
CreatedFile createNewFile(const std::string& path);

// Opens `path` for writing, created or cut to zero length; null when that fails.
SystemFileHandle openOutputFile(const std::string& path);

// Writes all `size` bytes at `data`; throws RunFailure naming `what` when they cannot be.
void writeToFile(SystemFile& file, const char* data, std::size_t size, const std::string& what);

// Closes the file; false when its data could not be written.
bool closeFile(SystemFileHandle file);

// Closes the file where it is held, for one who removes it while its owner still holds it:
// any later use of it by the owner fails, and closing it again does nothing.
// Async-signal-safe on POSIX.
void closeInPlace(SystemFile& file);

// Removes the file at `path`, if it can. Async-signal-safe on POSIX.
void removeFile(const char* path);

// Removes the folder at `path` if it is empty. Async-signal-safe on POSIX.
void removeEmptyFolder(const char* path);

}  // namespace jotfeed
