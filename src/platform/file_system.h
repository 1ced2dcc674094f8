// The file-system questions and operations the conversion needs. Paths are byte strings; a
// path holding byte 0 names nothing. A name that begins with "." is hidden.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jotfeed {

// Separator between folder names in paths on disk. Addresses inside feeds always use "/".
inline constexpr char kPathSeparator = '/';

// A regular file (a link counts as what it points to) whose name is not hidden.
bool isPlainFile(const std::string& path);

// An existing folder (a link counts as what it points to).
bool isDirectory(const std::string& path);

// Anything at all of that name: file, folder, hidden or not, a dangling link included.
bool existsAnything(const std::string& path);

// True when `dir` (ending in the separator, or empty for the working folder) directly holds a
// plain file whose name ends in `suffix`, compared without regard to ASCII case.
bool hasPlainFileEndingWith(const std::string& dir, const std::string& suffix);

// The names of all plain files directly in `dir` that begin with `prefix`, byte for byte, in
// no particular order.
std::vector<std::string> plainFileNamesStartingWith(const std::string& dir,
                                                    const std::string& prefix);

// Creates one folder; throws RunFailure when that fails.
void makeFolder(const std::string& path);

// Copies a file byte for byte, replacing the target; throws RunFailure when that fails.
void copyFile(const std::string& from, const std::string& to);

// A file read strictly forward, chunk by chunk, without a buffer of its own. Every failure
// throws RunFailure.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to `capacity` bytes into `buffer`; returns how many, 0 only at the end of the file.
  std::size_t read(char* buffer, std::size_t capacity);
  // The file's size when it was opened, as the file system tells it.
  std::uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// An output file written strictly in sequence, counting the bytes written so that its size is
// known without asking the file system. Every failure throws RunFailure.
class OutputFile {
 public:
  // Creates the file, or cuts an existing one to zero length.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Bytes written so far, as the file would hold them unbuffered.
  std::uint64_t size() const { return size_; }
  // Flushes and closes; throws RunFailure when the data could not be written.
  void close();

 private:
  void flush();

  int fd_ = -1;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

}  // namespace jotfeed
