// A fresh folder for one test, entered on creation and removed (with everything in it) after
// the test, the previous working folder restored.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's absolute path, without a trailing separator.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Small file helpers for tests; paths are relative to the working folder unless absolute.
void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDirs(const std::string& path);

// Writes a file that the system hides. Its name begins with "." (what hides it on POSIX); on
// Windows, where a leading "." means nothing, it gets the hidden attribute as well.
void writeHiddenFile(const std::string& path, std::string_view bytes);

// Makes `path` a regular file that this process cannot open for reading; false where the system
// gives a test no such file that it can make and leave behind.
bool makeUnreadableFile(const std::string& path);

// Whether the system finds a name only as written, byte for byte (POSIX). Windows finds it in
// any case, and drops blanks and points at its end.
#if defined(_WIN32)
inline constexpr bool kNamesAreExact = false;
#else
inline constexpr bool kNamesAreExact = true;
#endif

}  // namespace jotfeed
