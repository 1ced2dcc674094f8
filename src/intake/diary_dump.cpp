#include "intake/diary_dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "text/text.h"

namespace jotfeed {

namespace {

constexpr std::size_t kSeparatorLength = 60;
constexpr std::size_t kChunkSize = 1 << 18;
constexpr char kEndOfData = 26;  // Ctrl-Z: the data ends here as if the file did
// From this size on, the heap is readied for the table before reading.
constexpr std::uint64_t kLargeDumpSize = std::uint64_t{4} << 20;
// The opening bytes of a line that the scan needs when it keeps no more of it: "ENTRY",
// "ENDOFILE" and the entry number in bytes 6 to 10.
constexpr std::size_t kOpeningLength = 10;
// Long texts are gathered in blocks of this size.
constexpr std::size_t kBlockSize = std::size_t{4} << 20;
// A line held whole that needed more room than this gives the room back after use.
constexpr std::size_t kKeptLineCapacity = std::size_t{1} << 20;

// What the scan learns of a line that it does not keep: its opening bytes and whether it is a
// separator line, taken piece by piece as the line is read.
class LineShape {
 public:
  void add(std::string_view piece) {
    const std::size_t taken = std::min(piece.size(), kOpeningLength - openingSize_);
    std::memcpy(opening_ + openingSize_, piece.data(), taken);
    openingSize_ += taken;
    std::size_t hyphens = 0;
    while (hyphens < piece.size() && hyphens < kSeparatorLength &&
           piece[piece.size() - 1 - hyphens] == '-') {
      ++hyphens;
    }
    trailingHyphens_ =
        hyphens == piece.size() ? std::min(trailingHyphens_ + hyphens, kSeparatorLength) : hyphens;
  }

  std::string_view opening() const { return std::string_view(opening_, openingSize_); }
  bool isSeparator() const { return trailingHyphens_ == kSeparatorLength; }

 private:
  char opening_[kOpeningLength] = {};
  std::size_t openingSize_ = 0;
  std::size_t trailingHyphens_ = 0;  // counted up to kSeparatorLength
};

// A text gathered in blocks that never move, so that every byte is copied in once however long
// the text grows, and then handed over into a string allocated once at its final size. The
// blocks come straight from the system and go back to it as they are handed over, so a text
// of any length takes no more than its own size and one block.
class GatheredText {
 public:
  std::size_t size() const { return size_; }

  void append(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t index = size_ / kBlockSize;
      const std::size_t offset = size_ % kBlockSize;
      if (index == blocks_.size()) {
        blocks_.emplace_back(kBlockSize);
      }
      const std::size_t part = std::min(bytes.size(), kBlockSize - offset);
      std::memcpy(blocks_[index].data() + offset, bytes.data(), part);
      size_ += part;
      bytes.remove_prefix(part);
    }
  }

  // Keeps only the first `size` bytes.
  void truncate(std::size_t size) { size_ = std::min(size_, size); }

  // Appends the text to `out` and empties this. Each block is freed as soon as it is copied,
  // but the first, which is reused for the next text.
  void moveInto(std::string& out) {
    if (out.empty()) {
      out.reserve(size_);
    }
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
      const std::size_t start = index * kBlockSize;
      if (start < size_) {
        out.append(blocks_[index].data(), std::min(kBlockSize, size_ - start));
      }
      if (index > 0) {
        blocks_[index] = SystemBlock();
      }
    }
    blocks_.resize(std::min<std::size_t>(blocks_.size(), 1));
    size_ = 0;
  }

 private:
  std::vector<SystemBlock> blocks_;  // enough for size_ bytes, maybe more
  std::size_t size_ = 0;
};

// How the lines of a dump end.
enum class LineEnds {
  CarriageReturn,  // at CR, an LF right after it belonging to that line end
  LineFeed,        // at LF: data without any CR, as systems whose lines end in LF write it
  Either,          // at CR or at LF, an LF right after a CR belonging to that line end
};

// What decides how a dump's lines end, gathered over its data (up to a byte 26) piece by
// piece: whether it holds a CR, and whether an LF without a CR before it is followed directly
// by "ENTRY" or "ENDOFILE". A dump that holds both was edited or joined on another system, and
// every lone LF in it ends a line as CR LF does; read at CR alone, each entry after such an LF
// would be part of the line before it and be lost.
class LineEndSurvey {
 public:
  void add(std::string_view piece) {
    if (piece.empty()) {
      return;
    }
    hasCarriageReturn_ = hasCarriageReturn_ || piece.find('\r') != std::string_view::npos;
    std::size_t at = matchOpening(piece, 0);
    while (!hasEntryAfterLoneLineFeed_) {
      const std::size_t lineFeed = piece.find('\n', at);
      if (lineFeed == std::string_view::npos) {
        break;
      }
      const char before = lineFeed > 0 ? piece[lineFeed - 1] : previous_;
      at = lineFeed + 1;
      if (before != '\r') {
        opening_.clear();
        matching_ = true;
        at = matchOpening(piece, at);
      }
    }
    previous_ = piece.back();
  }

  LineEnds lineEnds() const {
    if (!hasCarriageReturn_) {
      return LineEnds::LineFeed;
    }
    return hasEntryAfterLoneLineFeed_ ? LineEnds::Either : LineEnds::CarriageReturn;
  }

 private:
  // Goes on matching the bytes after a lone LF against the openings of a header line and of
  // the end line; gives where the bytes it did not take begin.
  std::size_t matchOpening(std::string_view piece, std::size_t at) {
    static constexpr std::string_view kEntry = "ENTRY";
    static constexpr std::string_view kEnd = "ENDOFILE";
    while (matching_ && at < piece.size()) {
      opening_ += piece[at];
      if (!kEntry.starts_with(opening_) && !kEnd.starts_with(opening_)) {
        matching_ = false;
        break;
      }
      ++at;
      if (opening_ == kEntry || opening_ == kEnd) {
        matching_ = false;
        hasEntryAfterLoneLineFeed_ = true;
      }
    }
    return at;
  }

  bool hasCarriageReturn_ = false;
  bool hasEntryAfterLoneLineFeed_ = false;
  char previous_ = '\0';   // the last byte of the pieces so far
  bool matching_ = false;  // the bytes in opening_ followed a lone LF and open a header
  std::string opening_;
};

// The lines of the dump, read forward in chunks. When the data (up to a byte 26) holds a CR, a
// line ends at CR, an LF right after the CR belongs to that line end and any other LF is an
// ordinary byte, unless the survey finds entries after lone LFs: then a lone LF ends a line
// too. Data without any CR, as written on systems whose lines end in LF, ends its lines at LF.
// The last line needs no line end. Every read throws RunFailure when no data is left.
class DumpLines {
 public:
  explicit DumpLines(const std::string& path)
      : file_(std::make_unique<InputFile>(path)),
        chunk_(std::make_unique<char[]>(kChunkSize)),
        data_(chunk_.get()) {
    readChunk();
    if (dataEnded_) {
      LineEndSurvey survey;
      survey.add(std::string_view(data_, end_));
      lineEnds_ = survey.lineEnds();
    } else {
      lineEnds_ = surveyFile(path);
    }
  }

  // The lines of dump bytes already in memory; they must outlive this reader.
  explicit DumpLines(std::string_view bytes) : data_(bytes.data()), dataEnded_(true) {
    const void* stop = bytes.empty() ? nullptr : std::memchr(data_, kEndOfData, bytes.size());
    end_ = stop == nullptr ? bytes.size()
                           : static_cast<std::size_t>(static_cast<const char*>(stop) - data_);
    LineEndSurvey survey;
    survey.add(std::string_view(data_, end_));
    lineEnds_ = survey.lineEnds();
  }

  // Whether another line follows; false when no data is left.
  bool hasLine() {
    for (;;) {
      if (begin_ == end_ && !readChunk()) {
        return false;
      }
      if (!skipLineFeed_) {
        return true;
      }
      skipLineFeed_ = false;
      if (data_[begin_] == '\n') {
        ++begin_;
      }
    }
  }

  // The size of the dump file when it was opened; 0 for bytes in memory.
  std::uint64_t fileSize() const { return file_ ? file_->size() : 0; }

  // The next line whole, without its line end, valid until the next read.
  std::string_view next() {
    if (longLine_.capacity() > kKeptLineCapacity) {
      std::string().swap(longLine_);
    }
    longLine_.clear();
    std::string_view inChunk;
    bool held = false;
    passLine([&](std::string_view piece, bool endsLine) {
      if (endsLine && !held) {
        inChunk = piece;
      } else {
        longPieces_.append(piece);
        held = true;
      }
    });
    if (!held) {
      return inChunk;
    }
    longPieces_.moveInto(longLine_);
    return longLine_;
  }

  // Reads the next line and keeps nothing of it but its shape.
  LineShape skip() {
    LineShape shape;
    passLine([&](std::string_view piece, bool) { shape.add(piece); });
    return shape;
  }

  // Appends the next line, without its line end, to `out`.
  LineShape appendTo(GatheredText& out) {
    LineShape shape;
    passLine([&](std::string_view piece, bool) {
      shape.add(piece);
      out.append(piece);
    });
    return shape;
  }

 private:
  // Hands the next line, without its line end, to `take(piece, endsLine)` piece by piece: one
  // piece, valid only during the call, for each chunk the line touches.
  template <typename Take>
  void passLine(Take&& take) {
    bool started = false;
    for (;;) {
      if (begin_ == end_ && !readChunk()) {
        if (!started) {
          throw RunFailure("the dump ends before its end marker");
        }
        return;
      }
      if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (data_[begin_] == '\n') {
          ++begin_;
          continue;
        }
      }
      const char* start = data_ + begin_;
      const std::size_t available = end_ - begin_;
      const char* lineEnd = findLineEnd(start, available);
      started = true;
      if (lineEnd == nullptr) {
        begin_ = end_;
        take(std::string_view(start, available), false);
        continue;
      }
      const std::size_t length = static_cast<std::size_t>(lineEnd - start);
      begin_ += length + 1;
      skipLineFeed_ = *lineEnd == '\r';
      take(std::string_view(start, length), true);
      return;
    }
  }

  // The first line end among `available` bytes from `start`, or null.
  const char* findLineEnd(const char* start, std::size_t available) {
    if (lineEnds_ == LineEnds::LineFeed) {
      return static_cast<const char*>(std::memchr(start, '\n', available));
    }
    if (lineEnds_ == LineEnds::CarriageReturn) {
      return static_cast<const char*>(std::memchr(start, '\r', available));
    }
    // The next CR is looked for once and kept while lines end at LFs before it, and only the
    // bytes before it are searched for an LF, so a line costs its own length.
    const char* chunkEnd = start + available;
    if (nextCarriageReturn_ == nullptr || nextCarriageReturn_ < start ||
        nextCarriageReturn_ > chunkEnd) {
      nextCarriageReturn_ = static_cast<const char*>(std::memchr(start, '\r', available));
      if (nextCarriageReturn_ == nullptr) {
        nextCarriageReturn_ = chunkEnd;
      }
    }
    const char* carriageReturn = nextCarriageReturn_ == chunkEnd ? nullptr : nextCarriageReturn_;
    const std::size_t before = static_cast<std::size_t>(nextCarriageReturn_ - start);
    const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', before));
    return lineFeed != nullptr ? lineFeed : carriageReturn;
  }

  // How the lines of the file at `path` end, from its whole data, read from its start with a
  // handle of its own.
  static LineEnds surveyFile(const std::string& path) {
    InputFile scan(path);
    const auto buffer = std::make_unique<char[]>(kChunkSize);
    LineEndSurvey survey;
    for (;;) {
      std::size_t size = scan.read(buffer.get(), kChunkSize);
      const void* stop = std::memchr(buffer.get(), kEndOfData, size);
      if (stop != nullptr) {
        size = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer.get());
      }
      survey.add(std::string_view(buffer.get(), size));
      if (size == 0 || stop != nullptr) {
        return survey.lineEnds();
      }
    }
  }

  // Fills the chunk afresh; false when no data is left.
  bool readChunk() {
    if (dataEnded_) {
      return false;
    }
    begin_ = 0;
    nextCarriageReturn_ = nullptr;
    end_ = file_->read(chunk_.get(), kChunkSize);
    const void* stop = std::memchr(chunk_.get(), kEndOfData, end_);
    if (stop != nullptr) {
      end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - chunk_.get());
      dataEnded_ = true;
    } else if (end_ == 0) {
      dataEnded_ = true;
    }
    return end_ > 0;
  }

  std::unique_ptr<InputFile> file_;  // none when the bytes are in memory
  std::unique_ptr<char[]> chunk_;
  const char* data_ = nullptr;  // the chunk, or the bytes in memory
  std::size_t begin_ = 0;       // the unread bytes of data_ are begin_ to end_
  std::size_t end_ = 0;
  bool dataEnded_ = false;
  LineEnds lineEnds_ = LineEnds::CarriageReturn;
  // With either line end: the next CR of the data, or the data's end when it has none left.
  const char* nextCarriageReturn_ = nullptr;
  bool skipLineFeed_ = false;  // the last line ended at CR, so an LF right here belongs to it
  GatheredText longPieces_;    // a line that runs over the end of a chunk, while it is read
  std::string longLine_;       // that line held whole
};

bool startsWith(std::string_view line, std::string_view opening) {
  return line.starts_with(opening);
}

// The number written in bytes 6 to 10 of a header line.
int headerNumber(std::string_view header) {
  return wholeNumber(textRange(header, 6, 10));
}

}  // namespace

bool isSeparatorLine(std::string_view line) {
  return line.size() >= kSeparatorLength &&
         line.find_first_not_of('-', line.size() - kSeparatorLength) == std::string_view::npos;
}

std::string dropBackgroundCode(std::string_view rawTitle) {
  const int at = findText(rawTitle, "**BG");
  if (at == 0) {
    return std::string(rawTitle);
  }
  return replaceEvery(rawTitle, textRange(rawTitle, at, at + 11), "\"");
}

namespace {

// The line from its byte `from` (counting from 1) on; empty when the line is shorter.
std::string_view viewFrom(std::string_view line, std::size_t from) {
  return from <= line.size() ? line.substr(from - 1) : std::string_view();
}

// Replaces every `old` by a `replacement` of the same length, left to right, in place.
void replaceEverySameLength(std::string& text, std::string_view old, std::string_view replacement) {
  for (std::size_t at = text.find(old); at != std::string::npos;
       at = text.find(old, at + old.size())) {
    text.replace(at, old.size(), replacement);
  }
}

// The one-pass scan of the dump's lines into the table. Lines that are thrown away are only
// looked at, and each body line is copied once into the gathered body, so that the table and
// one body's blocks are all the memory a dump of any shape takes.
EntryTable readEntries(DumpLines& lines, int& lastEntryNumber, std::string_view name) {
  EntryTable table;
  GatheredText body;
  LineShape header;
  do {
    if (!lines.hasLine()) {
      throw NotADump("Error: Not a diary dump: no entry found in " + std::string(name) + ".");
    }
    header = lines.skip();
  } while (!(startsWith(header.opening(), "ENTRY") && header.isSeparator()));
  for (;;) {
    const int number = headerNumber(header.opening());
    lastEntryNumber = number;

    std::string_view line = lines.next();
    if (!startsWith(line, "Date:")) {
      throw EarlyEnd("Error: Diary file appears corrupt; missing 'Date' on entry " +
                     numberText(number) + ".");
    }
    if (number < 1 || number > kHighestEntryNumber) {
      throw EarlyEnd("Error: Diary file appears corrupt; entry number " + numberText(number) +
                     " out of range.");
    }
    DiaryEntry& entry = table.record(number);
    entry.date = viewFrom(line, 7);

    line = lines.next();
    if (startsWith(line, "Images:")) {
      entry.imageList = viewFrom(line, 9);
      replaceEverySameLength(entry.imageList, "-g.jpg", "-g.gif");
      replaceEverySameLength(entry.imageList, "-p.jpg", "-p.png");
      line = lines.next();
    }
    if (!startsWith(line, "Title:")) {
      throw EarlyEnd("Error: Diary file appears corrupt; missing 'Title' on entry " +
                     numberText(number) + ".");
    }
    entry.title = dropBackgroundCode(viewFrom(line, 8));
    if (entry.title.empty()) {
      entry.title = entry.date;
    }

    lines.skip();  // the line after the title is never part of the entry
    for (;;) {
      const std::size_t lineStart = body.size();
      header = lines.appendTo(body);
      if (header.isSeparator()) {
        body.truncate(lineStart);
        break;
      }
      body.append(" \r\n");
    }
    body.moveInto(entry.body);
    ++table.entryCount;
    if (startsWith(header.opening(), "ENDOFILE")) {
      return table;
    }
  }
}

}  // namespace

EntryTable readDiaryFile(const std::string& path, int& lastEntryNumber) {
  DumpLines lines(path);
  if (lines.fileSize() < kLargeDumpSize) {
    return readEntries(lines, lastEntryNumber, path);
  }
  // The table holds about the whole dump plus one blank per body line. The room the heap was
  // readied with goes back once the table is built, however the reading ends.
  prepareHeapFor(lines.fileSize() + lines.fileSize() / 8);
  struct HeapReadied {
    ~HeapReadied() { endHeapPreparation(); }
  } heapReadied;
  return readEntries(lines, lastEntryNumber, path);
}

EntryTable parseDiaryDump(std::string_view bytes, int& lastEntryNumber, std::string_view name) {
  DumpLines lines(bytes);
  return readEntries(lines, lastEntryNumber, name);
}

}  // namespace jotfeed
