// The image layer on any file content: the size from the header, then the thumbnail. Neither
// may crash, leak or read outside the file; a thumbnail is either written whole at the size
// asked for or not at all.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "images/codec_image_library.h"
#include "images/thumbnail.h"

namespace {

// Pictures claiming more pixels than this only have their header read: decoding one under the
// sanitizers takes longer than an input may.
constexpr long long kMaxDecodedPixels = 16'000'000;

// The temporary files of the run, removed when the fuzzer exits.
struct TempFiles {
  std::vector<std::string> paths;
  ~TempFiles() {
    for (const std::string& path : paths) {
      std::remove(path.c_str());
    }
  }
};

std::string makeTempName(const char* pattern) {
  static TempFiles files;
  std::string name = std::string(P_tmpdir) + "/" + pattern;
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    std::abort();
  }
  close(fd);
  files.paths.push_back(name);
  return name;
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
}

// A JPEG made once by the library itself from a 1 x 1 GIF; after every input the library must
// still read it, so that one bad picture never spoils the pictures after it.
const std::string& knownGoodJpeg() {
  static const std::string jpeg = [] {
    static constexpr std::uint8_t kGif[] = {'G', 'I',  'F',  '8',  '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                            0,   0xff, 0xff, 0xff, 0,   0,   0, ',',  0, 0, 0,    0,
                                            1,   0,    1,    0,    0,   2,   2, 0x44, 1, 0, ';'};
    const std::string gif = makeTempName("jotfeed-fuzz-good-gif-XXXXXX");
    const std::string made = makeTempName("jotfeed-fuzz-good-jpeg-XXXXXX");
    writeBytes(gif, kGif, sizeof kGif);
    jotfeed::CodecImageLibrary fresh;
    jotfeed::requireThat(fresh.writeJpegThumbnail(gif, made, {3, 2}));
    std::remove(gif.c_str());
    return made;
  }();
  return jpeg;
}

void thumbnailOnce(jotfeed::ImageLibrary& images, const std::string& source,
                   const std::string& target, int side) {
  using namespace jotfeed;
  std::remove(target.c_str());
  const std::optional<PictureSize> picture = images.pictureSize(source);
  if (!picture) {
    return;
  }
  requireThat(picture->width > 0 && picture->height > 0);
  if (static_cast<long long>(picture->width) * picture->height > kMaxDecodedPixels) {
    return;
  }
  const PictureSize thumbnail = thumbnailSize(*picture, side);
  if (images.writeJpegThumbnail(source, target, thumbnail)) {
    const std::optional<PictureSize> written = images.pictureSize(target);
    if (written != std::optional<PictureSize>(thumbnail)) {
      std::fprintf(stderr, "thumbnail %dx%d asked, %dx%d written\n", thumbnail.width,
                   thumbnail.height, written ? written->width : -1, written ? written->height : -1);
      std::abort();
    }
  } else {
    std::FILE* left = std::fopen(target.c_str(), "rb");
    if (left != nullptr) {
      std::fprintf(stderr, "a failed thumbnail left a file behind\n");
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string source = makeTempName("jotfeed-fuzz-picture-XXXXXX");
  static const std::string target = makeTempName("jotfeed-fuzz-thumb-XXXXXX");
  static const std::string& goodJpeg = knownGoodJpeg();
  static jotfeed::CodecImageLibrary images;
  writeBytes(source, data, size);
  thumbnailOnce(images, source, target, 1 + (size > 0 ? data[size - 1] % 64 : 0));
  if (images.pictureSize(goodJpeg) != std::optional<jotfeed::PictureSize>({3, 2})) {
    std::fprintf(stderr, "after this input a good JPEG no longer reads\n");
    std::abort();
  }
  return 0;
}
