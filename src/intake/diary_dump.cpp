#include "intake/diary_dump.h"

#include <cstdint>
#include <cstring>
#include <memory>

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

// The lines of the dump, read forward in chunks. When the data (up to a byte 26) holds a CR, a
// line ends at CR, an LF right after the CR belongs to that line end and any other LF is an
// ordinary byte. Data without any CR, as written on systems whose lines end in LF, ends its
// lines at LF. The last line needs no line end.
class DumpLines {
 public:
  explicit DumpLines(const std::string& path)
      : file_(std::make_unique<InputFile>(path)),
        chunk_(std::make_unique<char[]>(kChunkSize)),
        data_(chunk_.get()) {
    readChunk();
    if (std::memchr(data_, '\r', end_) == nullptr &&
        (dataEnded_ || !hasCarriageReturnAhead(path))) {
      lineEnd_ = '\n';
    }
  }

  // The lines of dump bytes already in memory; they must outlive this reader.
  explicit DumpLines(std::string_view bytes) : data_(bytes.data()), dataEnded_(true) {
    const void* stop = bytes.empty() ? nullptr : std::memchr(data_, kEndOfData, bytes.size());
    end_ = stop == nullptr ? bytes.size()
                           : static_cast<std::size_t>(static_cast<const char*>(stop) - data_);
    if (end_ == 0 || std::memchr(data_, '\r', end_) == nullptr) {
      lineEnd_ = '\n';
    }
  }

  // The size of the dump file when it was opened; 0 for bytes in memory.
  std::uint64_t fileSize() const { return file_ ? file_->size() : 0; }

  // The next line without its line end, valid until the next call. Throws RunFailure when no
  // data is left.
  std::string_view next() {
    longLine_.clear();
    bool spansChunks = false;
    for (;;) {
      if (begin_ == end_ && !readChunk()) {
        if (!spansChunks) {
          throw RunFailure("the dump ends before its end marker");
        }
        return longLine_;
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
      const char* lineEnd = static_cast<const char*>(std::memchr(start, lineEnd_, available));
      if (lineEnd == nullptr) {
        longLine_.append(start, available);
        begin_ = end_;
        spansChunks = true;
        continue;
      }
      const std::size_t length = static_cast<std::size_t>(lineEnd - start);
      begin_ += length + 1;
      skipLineFeed_ = lineEnd_ == '\r';
      if (!spansChunks) {
        return std::string_view(start, length);
      }
      longLine_.append(start, length);
      return longLine_;
    }
  }

 private:
  // Whether the data of the file at `path`, read from its start with a handle of its own,
  // holds a CR before a byte 26 or its end. The first read has none, so this is asked only of
  // a dump whose lines may end at LF, and it stops at the first CR.
  static bool hasCarriageReturnAhead(const std::string& path) {
    InputFile scan(path);
    const auto buffer = std::make_unique<char[]>(kChunkSize);
    for (;;) {
      std::size_t size = scan.read(buffer.get(), kChunkSize);
      if (size == 0) {
        return false;
      }
      const void* stop = std::memchr(buffer.get(), kEndOfData, size);
      if (stop != nullptr) {
        size = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer.get());
      }
      if (std::memchr(buffer.get(), '\r', size) != nullptr) {
        return true;
      }
      if (stop != nullptr) {
        return false;
      }
    }
  }

  // Fills the chunk afresh; false when no data is left.
  bool readChunk() {
    if (dataEnded_) {
      return false;
    }
    begin_ = 0;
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
  char lineEnd_ = '\r';
  bool skipLineFeed_ = false;  // the last line ended at CR, so an LF right here belongs to it
  std::string longLine_;       // a line that runs over the end of a chunk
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

// The one-pass scan of the dump's lines into the table.
EntryTable readEntries(DumpLines& lines, int& lastEntryNumber) {
  if (lines.fileSize() >= kLargeDumpSize) {
    // The table holds about the whole dump plus one blank per body line.
    prepareHeapFor(lines.fileSize() + lines.fileSize() / 8);
  }
  EntryTable table;
  // Bodies are gathered here and then copied once into their record, so that a record's body
  // is allocated once at its final size rather than regrown line by line.
  std::string body;
  std::string_view line = lines.next();
  while (!(startsWith(line, "ENTRY") && isSeparatorLine(line))) {
    line = lines.next();
  }
  for (;;) {
    const int number = headerNumber(line);
    lastEntryNumber = number;

    line = lines.next();
    if (!startsWith(line, "Date:")) {
      throw EarlyEnd("Error: Diary file appears corrupt; missing 'Date' on entry " +
                     numberText(number) + ".");
    }
    if (number < 1 || number > kHighestEntryNumber) {
      throw EarlyEnd("Error: Diary file appears corrupt; entry number " + numberText(number) +
                     " out of range.");
    }
    DiaryEntry& entry = table.record(number);
    entry.date = textFrom(line, 7);

    line = lines.next();
    if (startsWith(line, "Images:")) {
      entry.imageList =
          replaceEvery(replaceEvery(textFrom(line, 9), "-g.jpg", "-g.gif"), "-p.jpg", "-p.png");
      line = lines.next();
    }
    if (!startsWith(line, "Title:")) {
      throw EarlyEnd("Error: Diary file appears corrupt; missing 'Title' on entry " +
                     numberText(number) + ".");
    }
    entry.title = dropBackgroundCode(textFrom(line, 8));
    if (entry.title.empty()) {
      entry.title = entry.date;
    }

    lines.next();  // the line after the title is never part of the entry
    body.clear();
    for (line = lines.next(); !isSeparatorLine(line); line = lines.next()) {
      body.append(line);
      body.append(" \r\n");
    }
    entry.body.append(body);
    ++table.entryCount;
    if (startsWith(line, "ENDOFILE")) {
      return table;
    }
  }
}

}  // namespace

EntryTable readDiaryFile(const std::string& path, int& lastEntryNumber) {
  DumpLines lines(path);
  return readEntries(lines, lastEntryNumber);
}

EntryTable parseDiaryDump(std::string_view bytes, int& lastEntryNumber) {
  DumpLines lines(bytes);
  return readEntries(lines, lastEntryNumber);
}

EntryTable readDiaryDump(Console& console, int& lastEntryNumber) {
  console.printPrompt("Location of OKU diary dump --> ");
  const std::string path = console.readAnswer();
  if (!isPlainFile(path)) {
    throw EarlyEnd("Error: File not found!");
  }
  console.printLine("OK: " + path);
  EntryTable table = readDiaryFile(path, lastEntryNumber);
  console.printLine("");
  console.printLine("Imported " + numberText(table.entryCount) + " diary entries.");
  console.printLine("Date range: " + table.entry(table.entryCount).date + " to " +
                    table.entry(1).date);
  console.printLine("");
  return table;
}

}  // namespace jotfeed
