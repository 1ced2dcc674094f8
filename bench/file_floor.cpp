// The file work of a run with pictures and nothing else: for each picture of a folder, what
// the program must do with files whatever it does with the pixels. The picture is looked up
// as a plain file, opened, copied into a copy created new in a year/month folder, a thumbnail
// file created new beside it and 2000 bytes written into it, and all three closed. Nothing is
// decoded. windows_speed.sh times it under wine and on Linux beside the whole program.
//
// Usage: file_floor INCOMING_FOLDER OUTPUT_FOLDER
//   OUTPUT_FOLDER must exist and be empty; the pictures go into its folders 2008/01 to 2008/12,
//   in the order of their names, five to a month in turn as the benchmark's dump puts them.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

using jotfeed::kPathSeparator;

void copyPicture(const std::string& source, const std::string& folder, const std::string& name) {
  if (!jotfeed::isPlainFile(source)) {
    throw std::runtime_error("not a plain file: " + source);
  }
  std::optional<jotfeed::InputFile> input = jotfeed::InputFile::openIfReadable(source);
  std::optional<jotfeed::NewFile> copy = jotfeed::NewFile::create(folder + kPathSeparator + name);
  std::optional<jotfeed::NewFile> thumbnail =
      jotfeed::NewFile::create(folder + kPathSeparator + "t-" + name);
  if (!input || !copy || !thumbnail) {
    throw std::runtime_error("cannot open or create the files of " + source);
  }
  std::string buffer(1 << 16, '\0');
  for (std::size_t got = input->read(buffer.data(), buffer.size()); got > 0;
       got = input->read(buffer.data(), buffer.size())) {
    copy->write(std::string_view(buffer).substr(0, got));
  }
  copy->close();
  thumbnail->write(std::string(2000, 'x'));
  thumbnail->close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INCOMING_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::string incoming = std::string(argv[1]) + kPathSeparator;
    const std::string output = std::string(argv[2]) + kPathSeparator;
    std::vector<std::string> names;
    for (const jotfeed::FolderItem& item : jotfeed::listFolder(incoming)) {
      if (item.isPlainFile) {
        names.push_back(item.name);
      }
    }
    std::sort(names.begin(), names.end());
    jotfeed::makeFolderUnlessThere(output + "2008");
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t entry = i / 5;
      const std::string month =
          std::string(entry % 12 < 9 ? "0" : "") + std::to_string(entry % 12 + 1);
      const std::string folder = output + "2008" + kPathSeparator + month;
      jotfeed::makeFolderUnlessThere(folder);
      copyPicture(
          incoming + names[i], folder,
          "entry-" + std::to_string(entry + 1) + "-" + std::to_string(i % 5 + 1) + "-" + names[i]);
    }
    std::printf("%zu pictures\n", names.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "file_floor: %s\n", error.what());
    return 1;
  }
  return 0;
}
