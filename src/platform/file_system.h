// The file-system questions and operations the conversion needs. Paths are byte strings; a
// path holding byte 0 names nothing. Hidden is what the system hides: on POSIX a name that
// begins with "."; on Windows an entry with the hidden or system attribute. On Windows, paths
// are UTF-8 and names are found as Windows finds them, without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jotfeed {

// Separator between folder names in paths on disk. Addresses inside feeds always use "/".
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A regular file (a link counts as what it points to) whose name is not hidden.
bool isPlainFile(const std::string& path);

// An existing folder (a link counts as what it points to).
bool isDirectory(const std::string& path);

// True when `dir` (ending in the separator, or empty for the working folder) directly holds a
// plain file whose name ends in `suffix`, compared without regard to ASCII case.
bool hasPlainFileEndingWith(const std::string& dir, const std::string& suffix);

// Which file a path leads to: two paths with equal identities name the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The form in which the file system compares names: two names in one folder name the same
// entry exactly when their keys are equal. The name itself on POSIX; on Windows its upper
// case, as Windows folds names (also beyond ASCII), without blanks and points at its end.
std::string fileNameKey(std::string_view name);

// A path answer as the system uses it. Windows drops blanks and points at the end of the last
// name of a path when it looks the path up, but not those of a folder inside a longer path:
// there they go before the path is tested or used, except that a last name "." or ".." stays
// whole. On POSIX the path as it is.
std::string pathAsSystemUses(std::string_view path);

// The folder a leading "~" of a path answer stands for, as a shell reads it: on POSIX $HOME,
// when it is set and not empty. Empty where there is none (always on Windows, where "~" is an
// ordinary name).
std::string tildeFolder();

// One name in a folder, as listFolder finds it.
struct FolderItem {
  std::string name;
  bool isPlainFile = false;  // what isPlainFile answers for the item's path
};

// Everything directly in `dir` (ending in the separator, or empty for the working folder):
// files, folders, links and hidden names, all but "." and "..", in no particular order.
// Empty when `dir` does not exist or cannot be read.
std::vector<FolderItem> listFolder(const std::string& dir);

// Creates one folder unless there is one of that name already (a link to a folder counts),
// also one that another process made a moment ago; throws RunFailure when neither holds. A
// folder this process made is the run's (run_files.h): a cancelled run removes it when it is
// left empty.
void makeFolderUnlessThere(const std::string& path);

// Makes a write beyond the process's file size limit fail as any other failed write does,
// instead of ending the process by a signal. Called once, before the run writes anything.
void letOversizedWritesFail();

// An open file as the system knows it; only the platform's own file looks inside. Closing it
// through the handle loses quietly what could not be written.
struct SystemFile;
struct SystemFileCloser {
  void operator()(SystemFile* file) const;
};
using SystemFileHandle = std::unique_ptr<SystemFile, SystemFileCloser>;

class InputFile;
class NewFile;

// Tells which file a path or an open file leads to. What it learns of the volumes that hold
// folders is kept for its own life, which is meant to be one run's: a run asks about the same
// few folders again and again, and Windows answers that question slowly. Safe to ask from
// several threads at once.
class FileIdentities {
 public:
  struct Volumes;  // what the platform keeps, defined in its own file

  FileIdentities();
  ~FileIdentities();
  FileIdentities(const FileIdentities&) = delete;
  FileIdentities& operator=(const FileIdentities&) = delete;

  // The identity of the file or folder at `path` (a link counts as what it points to); nullopt
  // when there is none.
  std::optional<FileIdentity> of(const std::string& path);
  // The identity of an open file, as of() gives it for the path it was opened by; nullopt when
  // the system cannot tell it.
  std::optional<FileIdentity> of(const InputFile& file);
  std::optional<FileIdentity> of(const NewFile& file);

 private:
  std::unique_ptr<Volumes> volumes_;
};

// A file read strictly forward, chunk by chunk, without a buffer of its own. Every failure
// throws RunFailure.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  // The file opened for reading, or nullopt when it cannot be opened.
  static std::optional<InputFile> openIfReadable(const std::string& path);
  InputFile(InputFile&& other) noexcept = default;
  InputFile& operator=(InputFile&&) = delete;

  // Reads up to `capacity` bytes into `buffer`; returns how many, 0 only at the end of the file.
  std::size_t read(char* buffer, std::size_t capacity);
  // The file's size when it was opened, as the file system tells it.
  std::uint64_t size() const { return size_; }

 private:
  friend class FileIdentities;
  InputFile(std::string path, SystemFileHandle file, std::uint64_t size)
      : path_(std::move(path)), file_(std::move(file)), size_(size) {}

  std::string path_;
  SystemFileHandle file_;
  std::uint64_t size_ = 0;
};

// A file that this process created where nothing of its name was before, so that it never
// replaces anything another writer put there. A Windows layer creates it with CREATE_NEW.
// It is unfinished (run_files.h) from its creation until close() succeeds or it is discarded:
// a run that ends early removes it. A cancelled run removes it also when it is finished.
class NewFile {
 public:
  // Creates `path` for writing. Nullopt when anything of that name is there already (a file,
  // a folder, a dangling link); throws RunFailure when it cannot be created for another
  // reason (a missing folder, a full disk, no permission).
  static std::optional<NewFile> create(const std::string& path);
  // Closes the file and keeps what was written to it, still unfinished unless close()
  // succeeded.
  ~NewFile();
  NewFile(NewFile&& other) noexcept = default;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;

  // Writes all of `bytes` at the end; throws RunFailure when they cannot be written.
  void write(std::string_view bytes);
  // Closes the file, finished; throws RunFailure when its data could not be written (it
  // stays unfinished then).
  void close();
  // Closes the file and removes it: it was this process's own, nobody else's. A file closed
  // whole, or already removed as unfinished, is left alone.
  void discard();

  const std::string& path() const { return path_; }

 private:
  friend class FileIdentities;
  NewFile(std::string path, SystemFileHandle file)
      : path_(std::move(path)), file_(std::move(file)) {}

  std::string path_;
  SystemFileHandle file_;
};

// What becomes of an output file when the run is cancelled: a part of the run's result goes
// with everything else the run made (run_files.h); a report of what the run found stays.
enum class OnCancel { Kept, Removed };

// An output file written strictly in sequence, counting the bytes written so that its size is
// known without asking the file system. Every failure throws RunFailure.
class OutputFile {
 public:
  // Creates the file, or cuts an existing one to zero length.
  explicit OutputFile(const std::string& path, OnCancel onCancel = OnCancel::Kept);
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
  void writeNow(const char* data, std::size_t size);

  SystemFileHandle file_;
  bool partOfRun_ = false;  // known to the run's record, and used only under its hold
  std::string buffer_;
  std::uint64_t size_ = 0;
};

}  // namespace jotfeed
