#include "codecs/codec_image_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_decoders.h"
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
  // The bytes' room in the picture memory, grown to what their decoding takes.
  PictureMemory::Reservation room;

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
// anything else is refused before the rest of it is read. Its bytes are held in `room`, or,
// when that is empty, in room taken from `memory` once there is some. An exception that makes
// it refuse the file is kept in `failure`.
// REQUIRES: the calling thread holds no other room in `memory`.
std::optional<FileBytes> readPictureFile(const std::string& path, PictureMemory& memory,
                                         PictureMemory::Reservation room,
                                         std::exception_ptr& failure) {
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
    if (room.bytes() == 0) {
      std::optional<PictureMemory::Reservation> taken = memory.reserve(size);
      if (!taken) {
        return std::nullopt;  // no decoding of it could fit
      }
      room = std::move(*taken);
    } else if (!memory.tryGrow(room, size)) {
      return std::nullopt;  // it grew beyond the room its decoding was given
    }
    FileBytes bytes{std::make_unique_for_overwrite<std::uint8_t[]>(size),
                    static_cast<std::size_t>(size), std::move(room)};
    std::memcpy(bytes.data.get(), first, firstCount);
    if (!readExactly(file, bytes.data.get() + firstCount, bytes.size - firstCount)) {
      return std::nullopt;  // the file shrank after it was opened
    }
    return bytes;
  } catch (const std::exception&) {  // a file that cannot be opened or read; memory ran out
    failure = std::current_exception();
    return std::nullopt;
  }
}

}  // namespace

struct CodecImageLibrary::State {
  explicit State(PictureMemory* shared)
      : ownMemory(shared == nullptr ? std::make_unique<PictureMemory>() : nullptr),
        memory(shared == nullptr ? *ownMemory : *shared) {}

  std::unique_ptr<PictureMemory> ownMemory;
  PictureMemory& memory;
  JpegCodec jpeg;
  std::exception_ptr lastFailure;
};

CodecImageLibrary::CodecImageLibrary() : state_(std::make_unique<State>(nullptr)) {}
CodecImageLibrary::CodecImageLibrary(PictureMemory& memory)
    : state_(std::make_unique<State>(&memory)) {}
CodecImageLibrary::~CodecImageLibrary() = default;

bool CodecImageLibrary::writeJpegThumbnail(const PictureFile& picture, NewFile& target,
                                           int longestSide) {
  const std::optional<std::vector<std::uint8_t>> jpeg = makeJpegThumbnail(picture, longestSide);
  if (!jpeg) {
    return false;
  }
  target.write({reinterpret_cast<const char*>(jpeg->data()), jpeg->size()});
  return true;
}

std::optional<std::vector<std::uint8_t>> CodecImageLibrary::makeJpegThumbnail(
    const PictureFile& picture, int longestSide) {
  state_->lastFailure = nullptr;
  // The first try takes what room there is now. When other pictures hold the room it needs,
  // everything it holds goes back while it waits for that room, its file's bytes included (they
  // are read again into it), so that nothing is held beyond the picture memory meanwhile. A
  // file changed meanwhile so that it needs more room still cannot be read.
  PictureMemory::Reservation room;
  for (bool waited = false;; waited = true) {
    std::optional<FileBytes> read;
    if (picture.bytes.empty()) {
      read = readPictureFile(picture.path, state_->memory, std::move(room), state_->lastFailure);
      if (!read) {
        return std::nullopt;
      }
    }
    const PictureBytes bytes = read ? read->view() : PictureBytes(picture.bytes);
    std::uint64_t bytesToWaitFor = 0;
    std::optional<std::vector<std::uint8_t>> jpeg =
        thumbnailWithin(bytes, longestSide, read ? read->room : room, bytesToWaitFor);
    if (jpeg || bytesToWaitFor == 0 || waited) {
      return jpeg;
    }
    read.reset();
    room.release();
    std::optional<PictureMemory::Reservation> taken = state_->memory.reserve(bytesToWaitFor);
    if (!taken) {
      return std::nullopt;
    }
    room = std::move(*taken);
  }
}

std::optional<PictureSize> CodecImageLibrary::pictureSize(const PictureFile& picture) {
  state_->lastFailure = nullptr;
  if (!picture.bytes.empty()) {
    return sizeOf(picture.bytes);
  }
  const std::optional<FileBytes> read =
      readPictureFile(picture.path, state_->memory, {}, state_->lastFailure);
  return read ? sizeOf(read->view()) : std::nullopt;
}

std::exception_ptr CodecImageLibrary::lastFailure() const {
  return state_->lastFailure;
}

std::optional<PictureSize> CodecImageLibrary::sizeOf(PictureBytes picture) {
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
    state_->lastFailure = std::current_exception();
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> CodecImageLibrary::thumbnailWithin(
    PictureBytes picture, int longestSide, PictureMemory::Reservation& held,
    std::uint64_t& bytesToWaitFor) {
  if (longestSide < 1) {
    return std::nullopt;
  }
  const std::optional<PictureSize> found = sizeOf(picture);
  if (!found) {
    return std::nullopt;
  }
  const PictureSize size = thumbnailSize(*found, longestSide);
  // A picture within the pixel limit may still need more memory than there is; that picture
  // cannot be read, and the run goes on.
  try {
    DecodingRoom room(state_->memory, held);
    std::optional<RgbPicture> pixels;
    switch (sniffKind(picture)) {
      case PictureKind::Jpeg:
        pixels = state_->jpeg.decode(picture, size, room);
        break;
      case PictureKind::Png:
        pixels = decodePng(picture, size, room);
        break;
      case PictureKind::Gif:
        pixels = decodeGif(picture, size, room);
        break;
      case PictureKind::Other:
        break;
    }
    bytesToWaitFor = room.bytesToWaitFor();
    if (!pixels) {
      return std::nullopt;
    }
    return state_->jpeg.encode(*pixels);
  } catch (const std::bad_alloc&) {
    state_->lastFailure = std::current_exception();
    return std::nullopt;
  }
}

}  // namespace jotfeed
