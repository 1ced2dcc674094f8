// The system calls under the files of file_system.h, one set per platform
// (posix_file_system.cpp or windows_file_system.cpp): files.cpp builds the buffering, the
// counting and the rules of those files on them once for both. An open file is the system's
// number for it (a descriptor on POSIX, a handle's value on Windows); -1 is none.
#pragma once

#include <cstddef>
#include <string>

namespace jotfeed {

// Opens `path` for writing, created or cut to zero length; -1 when that fails.
int openOutputFile(const std::string& path);

// Writes all `size` bytes at `data`; throws RunFailure naming `what` when they cannot be.
void writeToFile(int fd, const char* data, std::size_t size, const std::string& what);

// Closes the file; false when its data could not be written.
bool closeFile(int fd);

// Removes the file at `path`, if it can.
void removeFile(const std::string& path);

}  // namespace jotfeed
