// The dump reader on any bytes: it returns a table or ends with one of its two exceptions, and
// every record it can be asked for, the summary's included, reads without leaving the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/run_errors.h"
#include "intake/date_stamp.h"
#include "intake/diary_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int lastEntryNumber = 0;
  try {
    const jotfeed::EntryTable table =
        jotfeed::parseDiaryDump(bytes, lastEntryNumber, "the fuzz input");
    if (table.entryCount < 1) {
      std::abort();  // the end marker is looked for only after an entry
    }
    if (table.lowestNumber() < 1 || table.lowestNumber() > table.highestNumber()) {
      std::abort();  // every entry read has a number in the table
    }
    const auto check = [&](int number) {
      const jotfeed::DiaryEntry& entry = table.entry(number);
      if (entry.body.size() > size * 3 || entry.date.size() > size) {
        std::abort();  // a record never holds more than the dump gave it
      }
      jotfeed::pubDateText(entry.date);
    };
    for (int number = 0; number <= table.entryCount + 1; ++number) {
      check(number);
    }
    check(table.lowestNumber());
    check(table.highestNumber());
    check(table.highestNumber() + 1);
  } catch (const jotfeed::EarlyEnd&) {
  } catch (const jotfeed::RunFailure&) {
  }
  if (lastEntryNumber < -2147483647 - 1) {
    std::abort();
  }
  return 0;
}
