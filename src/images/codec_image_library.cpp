#include "images/codec_image_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "images/codec_decoders.h"
#include "platform/file_system.h"

namespace jotfeed {

namespace {

// Pictures are read whole. A larger file is refused unread: with its bytes held, no decoding
// could stay within the memory one picture may take.
constexpr std::uint64_t kMaxFileBytes = 256ULL << 20;

// Enough of a file's first bytes to tell every kind of picture read here.
constexpr std::size_t kSniffBytes = 8;

enum class PictureKind { Jpeg, Png, Gif, Other };

PictureKind sniffKind(PictureBytes bytes) {
  const std::uint8_t* b = bytes.data();
  if (bytes.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    return PictureKind::Jpeg;
  }
  if (bytes.size() >= 8 && std::memcmp(b, "\x89PNG\r\n\x1A\n", 8) == 0) {
    return PictureKind::Png;
  }
  if (bytes.size() >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
    return PictureKind::Gif;
  }
  return PictureKind::Other;
}

struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;

  PictureBytes view() const { return {data.get(), size}; }
};

// Fills `out` with `count` bytes of `file`; false when the file ends first.
bool readExactly(InputFile& file, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::size_t more = file.read(reinterpret_cast<char*>(out) + got, count - got);
    if (more == 0) {
      return false;
    }
    got += more;
  }
  return true;
}

// The whole file, when its first bytes are those of a picture and its size is within bounds:
// anything else is refused before the rest of it is read.
std::optional<FileBytes> readPictureFile(const std::string& path) {
  try {
    InputFile file(path);
    const std::uint64_t size = file.size();
    if (size == 0 || size > kMaxFileBytes) {
      return std::nullopt;
    }
    std::uint8_t first[kSniffBytes];
    const std::size_t firstCount =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kSniffBytes));
    if (!readExactly(file, first, firstCount) ||
        sniffKind({first, firstCount}) == PictureKind::Other) {
      return std::nullopt;
    }
    FileBytes bytes{std::make_unique_for_overwrite<std::uint8_t[]>(size),
                    static_cast<std::size_t>(size)};
    std::memcpy(bytes.data.get(), first, firstCount);
    if (!readExactly(file, bytes.data.get() + firstCount, bytes.size - firstCount)) {
      return std::nullopt;  // the file shrank after it was opened
    }
    return bytes;
  } catch (const std::exception&) {  // a file that cannot be opened or read; memory ran out
    return std::nullopt;
  }
}

// Writes a finished thumbnail to `target`, made or replaced.
bool writeThumbnailFile(const std::string& target, const std::vector<std::uint8_t>& jpeg) {
  try {
    OutputFile file(target);
    file.write({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
    file.close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

struct CodecImageLibrary::State {
  JpegCodec jpeg;
  // The last file read by pictureSize, so that the thumbnail of the same path reads it once.
  std::string cachedPath;
  std::optional<FileBytes> cachedBytes;

  std::optional<FileBytes> takeBytes(const std::string& path) {
    std::optional<FileBytes> bytes;
    if (cachedBytes && cachedPath == path) {
      bytes = std::move(cachedBytes);
    } else {
      bytes = readPictureFile(path);
    }
    cachedBytes.reset();
    cachedPath.clear();
    return bytes;
  }
};

CodecImageLibrary::CodecImageLibrary() : state_(std::make_unique<State>()) {}
CodecImageLibrary::~CodecImageLibrary() = default;

std::optional<PictureSize> CodecImageLibrary::pictureSize(const PictureFile& picture) {
  if (picture.bytes.empty()) {
    return pictureSize(picture.path);
  }
  return pictureSizeOfBytes(picture.bytes);
}

bool CodecImageLibrary::writeJpegThumbnail(const PictureFile& picture, NewFile& target,
                                           PictureSize size) {
  const std::optional<std::vector<std::uint8_t>> jpeg = thumbnailOf(picture, size);
  if (!jpeg) {
    return false;
  }
  target.write({reinterpret_cast<const char*>(jpeg->data()), jpeg->size()});
  return true;
}

std::optional<std::vector<std::uint8_t>> CodecImageLibrary::thumbnailOf(const PictureFile& picture,
                                                                        PictureSize size) {
  if (!picture.bytes.empty()) {
    return makeJpegThumbnail(picture.bytes, size);
  }
  const std::optional<FileBytes> read = state_->takeBytes(picture.path);
  return read ? makeJpegThumbnail(read->view(), size) : std::nullopt;
}

std::optional<PictureSize> CodecImageLibrary::pictureSize(const std::string& path) {
  std::optional<FileBytes> bytes = state_->takeBytes(path);
  if (!bytes) {
    return std::nullopt;
  }
  const std::optional<PictureSize> size = pictureSizeOfBytes(bytes->view());
  if (size) {
    state_->cachedPath = path;
    state_->cachedBytes = std::move(bytes);
  }
  return size;
}

bool CodecImageLibrary::writeJpegThumbnail(const std::string& path, const std::string& target,
                                           PictureSize size) {
  const std::optional<std::vector<std::uint8_t>> jpeg = thumbnailOf({path, {}}, size);
  return jpeg && writeThumbnailFile(target, *jpeg);
}

std::optional<PictureSize> CodecImageLibrary::pictureSizeOfBytes(PictureBytes picture) {
  if (picture.size() > kMaxFileBytes) {
    return std::nullopt;
  }
  try {
    switch (sniffKind(picture)) {
      case PictureKind::Jpeg:
        return state_->jpeg.readSize(picture);
      case PictureKind::Png:
        return readPngSize(picture);
      case PictureKind::Gif:
        return readGifSize(picture);
      case PictureKind::Other:
        break;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> CodecImageLibrary::makeJpegThumbnail(PictureBytes picture,
                                                                              PictureSize size) {
  if (size.width < 1 || size.height < 1 || picture.size() > kMaxFileBytes) {
    return std::nullopt;
  }
  // A picture within the pixel limit may still need more memory than there is; that picture
  // cannot be read, and the run goes on.
  try {
    std::optional<RgbPicture> pixels;
    switch (sniffKind(picture)) {
      case PictureKind::Jpeg:
        pixels = state_->jpeg.decode(picture, size);
        break;
      case PictureKind::Png:
        pixels = decodePng(picture, size);
        break;
      case PictureKind::Gif:
        pixels = decodeGif(picture, size);
        break;
      case PictureKind::Other:
        break;
    }
    if (!pixels) {
      return std::nullopt;
    }
    return state_->jpeg.encode(*pixels);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace jotfeed
