/*
 * Gives a test its own working folder and small file helpers. The constructor changes the working
 * folder of the whole process and the destructor changes it back, so nested TempDir objects must
 * end in reverse order.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace jotfeed {

TempDir::TempDir() {
  // A name nobody has taken: create_directory says false when the folder already existed.
  std::random_device random;
  std::filesystem::path folder;
  for (int attempt = 0;; ++attempt) {
    folder = std::filesystem::temp_directory_path() / ("jotfeed-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) {
      break;
    }
    // Attempts 0 to 100 make 101 tries before giving up.
    if (attempt == 100) {
      throw std::runtime_error("cannot create a temporary folder");
    }
  }
  path_ = folder.string();
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error codes keep the destructor from throwing. The folder is left before it is removed,
  // because Windows does not delete a current folder.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too.
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  // Links are not followed, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void makeDirs(const std::string& path) {
  std::filesystem::create_directories(path);
}

}  // namespace jotfeed
