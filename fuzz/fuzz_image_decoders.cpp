// The image layer on any bytes: the size from the header, then the thumbnail. Neither may
// crash, leak or read outside the bytes; a thumbnail is either made whole at the size asked for
// or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "codecs/codec_image_library.h"
#include "fuzz_check.h"

namespace {

// Pictures claiming more pixels than this only have their header read: decoding one under the
// sanitizers takes longer than an input may.
constexpr long long kMaxDecodedPixels = 16'000'000;

// A JPEG made once by the library itself from a 1 x 1 GIF; after every input the library must
// still read it, so that one bad picture never spoils the pictures after it.
const std::vector<std::uint8_t>& knownGoodJpeg() {
  static const std::vector<std::uint8_t> jpeg = [] {
    static constexpr std::uint8_t kGif[] = {'G', 'I',  'F',  '8',  '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                            0,   0xff, 0xff, 0xff, 0,   0,   0, ',',  0, 0, 0,    0,
                                            1,   0,    1,    0,    0,   2,   2, 0x44, 1, 0, ';'};
    jotfeed::CodecImageLibrary fresh;
    const std::optional<std::vector<std::uint8_t>> made =
        fresh.makeJpegThumbnail({"", {std::begin(kGif), std::end(kGif)}}, 3);
    jotfeed::requireThat(made.has_value());
    return *made;
  }();
  return jpeg;
}

void thumbnailOnce(jotfeed::CodecImageLibrary& images, std::span<const std::uint8_t> bytes,
                   int side) {
  using namespace jotfeed;
  const PictureFile file{"", {bytes.begin(), bytes.end()}};
  const std::optional<PictureSize> picture = images.pictureSize(file);
  if (!picture) {
    return;
  }
  requireThat(picture->width > 0 && picture->height > 0);
  if (static_cast<long long>(picture->width) * picture->height > kMaxDecodedPixels) {
    return;
  }
  const PictureSize thumbnail = thumbnailSize(*picture, side);
  const std::optional<std::vector<std::uint8_t>> jpeg = images.makeJpegThumbnail(file, side);
  if (!jpeg) {
    return;
  }
  const std::optional<PictureSize> written = images.pictureSize({"", *jpeg});
  if (written != std::optional<PictureSize>(thumbnail)) {
    std::fprintf(stderr, "thumbnail %dx%d asked, %dx%d made\n", thumbnail.width, thumbnail.height,
                 written ? written->width : -1, written ? written->height : -1);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t>& goodJpeg = knownGoodJpeg();
  static jotfeed::CodecImageLibrary images;
  thumbnailOnce(images, {data, size}, 1 + (size > 0 ? data[size - 1] % 64 : 0));
  if (images.pictureSize({"", goodJpeg}) != std::optional<jotfeed::PictureSize>({3, 3})) {
    std::fprintf(stderr, "after this input a good JPEG no longer reads\n");
    std::abort();
  }
  return 0;
}
