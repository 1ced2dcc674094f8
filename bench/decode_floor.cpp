// The least a JPEG thumbnail can cost: each JPEG of a folder read and decoded to RGB at the DCT
// scale the image library picks for the thumbnail size, and nothing else. Prints one line per
// picture: its name and the processor microseconds (user and system) reading and decoding took.
//
// Usage: decode_floor SIZE INPUT_DIR
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/image_library.h"

namespace {

std::vector<unsigned char> readBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    if (std::fseek(file, 0, SEEK_END) == 0) {
      const long size = std::ftell(file);
      if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
      }
    }
    std::fclose(file);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_floor SIZE INPUT_DIR\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
    pictures.push_back(entry.path());
  }
  std::sort(pictures.begin(), pictures.end());
  tjhandle handle = tjInitDecompress();
  std::vector<unsigned char> pixels;
  for (const std::filesystem::path& picture : pictures) {
    const auto start = std::clock();
    const std::vector<unsigned char> bytes = readBytes(picture.string());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 ||
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colourspace) != 0) {
      continue;  // not a JPEG
    }
    const jotfeed::PictureSize target = jotfeed::thumbnailSize({width, height}, size);
    int eighths = 1;
    while (eighths < 8 && ((width * eighths + 7) / 8 < target.width ||
                           (height * eighths + 7) / 8 < target.height)) {
      ++eighths;
    }
    const int scaledWidth = (width * eighths + 7) / 8;
    const int scaledHeight = (height * eighths + 7) / 8;
    pixels.resize(static_cast<std::size_t>(scaledWidth) * scaledHeight * 3);
    const int status = tjDecompress2(handle, bytes.data(), bytes.size(), pixels.data(), scaledWidth,
                                     0, scaledHeight, TJPF_RGB, 0);
    const auto took = std::clock() - start;
    std::printf("%s %lld%s\n", picture.filename().c_str(),
                static_cast<long long>(took * 1000000.0 / CLOCKS_PER_SEC),
                status == 0 ? "" : " failed");
  }
  tjDestroy(handle);
  return 0;
}
