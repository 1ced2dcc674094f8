// One diary entry as read from the dump, and the table of entries addressed by their numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace jotfeed {

struct DiaryEntry {
  std::string date;       // the date line from its 7th byte on, expected as "YYYY/MM/DD HH:MM"
  std::string imageList;  // comma-separated picture addresses
  std::string title;
  std::string body;  // every body line followed by a blank and CR LF
};

inline constexpr int kHighestEntryNumber = 99999;

// Records addressed by entry number (1 to kHighestEntryNumber). The table grows as records are
// written; a number without a record reads as an empty entry. Every phase visits the numbers 1
// to highestNumber(), so that a gap, a duplicate or a dump numbered from above 1 loses nothing.
class EntryTable {
 public:
  const DiaryEntry& entry(int number) const {
    static const DiaryEntry kEmpty;
    if (number < 1 || static_cast<std::size_t>(number) >= records_.size()) {
      return kEmpty;
    }
    return records_[static_cast<std::size_t>(number)];
  }

  // The record of `number` for writing, created when missing. `number` must be in 1 to
  // kHighestEntryNumber.
  DiaryEntry& record(int number) {
    if (static_cast<std::size_t>(number) >= records_.size()) {
      records_.resize(static_cast<std::size_t>(number) + 1);
    }
    if (lowestNumber_ == 0 || number < lowestNumber_) {
      lowestNumber_ = number;
    }
    return records_[static_cast<std::size_t>(number)];
  }

  // The body of `number`, moved out of its record, which is left with an empty body: for a
  // reader that uses each body once and should not hold it twice. Empty without a record.
  std::string takeBody(int number) {
    if (number < 1 || static_cast<std::size_t>(number) >= records_.size()) {
      return std::string();
    }
    return std::move(records_[static_cast<std::size_t>(number)].body);
  }

  // The lowest and the highest number given a record by record(); 0 while there is none.
  int lowestNumber() const { return lowestNumber_; }
  int highestNumber() const { return records_.empty() ? 0 : static_cast<int>(records_.size()) - 1; }

  int entryCount = 0;  // entries read from the dump, duplicates of a number included

 private:
  std::vector<DiaryEntry> records_;  // index 0 unused
  int lowestNumber_ = 0;
};

}  // namespace jotfeed
