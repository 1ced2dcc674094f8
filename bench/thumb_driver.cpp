// Thumbnails every file of a folder one after another, as the picture export does, and prints
// one line per picture: its name and the processor microseconds (user and system) its thumbnail
// took (reading the picture's size, decoding, scaling, encoding, writing). Timed and measured by
// pictures_bench.py.
//
// Usage: thumb_driver SIZE INPUT_DIR OUTPUT_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_image_library.h"
#include "platform/file_system.h"

namespace {

// The thumbnail of the picture file `path` at `size` written to the file `target`, made or
// replaced; false when the picture cannot be read or the file cannot be written.
bool writeThumbnail(jotfeed::CodecImageLibrary& images, const std::string& path,
                    const std::string& target, int size) {
  const std::optional<std::vector<std::uint8_t>> jpeg = images.makeJpegThumbnail({path, {}}, size);
  if (!jpeg) {
    return false;
  }
  try {
    jotfeed::OutputFile file(target);
    file.write({reinterpret_cast<const char*>(jpeg->data()), jpeg->size()});
    file.close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: thumb_driver SIZE INPUT_DIR OUTPUT_DIR\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
    pictures.push_back(entry.path());
  }
  std::sort(pictures.begin(), pictures.end());
  const std::filesystem::path output = argv[3];
  jotfeed::CodecImageLibrary images;
  for (const std::filesystem::path& picture : pictures) {
    const std::string name = picture.filename().string();
    const std::string target = (output / (name + ".jpg")).string();
    const auto start = std::clock();
    const bool written = writeThumbnail(images, picture.string(), target, size);
    const auto took = std::clock() - start;
    std::printf("%s %lld%s\n", name.c_str(),
                static_cast<long long>(took * 1000000.0 / CLOCKS_PER_SEC),
                written ? "" : " failed");
  }
  return 0;
}
