// Date stamps ("YYYY/MM/DD HH:MM", compared as byte strings), the date range question and the
// calendar text of feed items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// Turns the answer of the date range question into two stamps, start never after end.
DateRange parseDateRange(std::string_view answer);

// start <= stamp <= end, comparing bytes as unsigned values, a proper prefix first.
bool stampInRange(std::string_view stamp, std::string_view rangeStart, std::string_view rangeEnd);

// The date range question with its report lines; counts the entries 1 to entryCount in range.
DateRange askDateRange(Console& console, const EntryTable& entries);

// "Jan" to "Dec" for 1 to 12, "Huh" for anything else.
std::string monthAbbrev(std::int32_t month);

// "Sun" to "Sat" for a date, or the empty text for a negative remainder.
std::string weekdayAbbrev(std::int32_t year, std::int32_t month, std::int32_t day);

// The whole publication date line of a feed item, without its line end.
std::string pubDateLine(std::string_view stamp);

}  // namespace jotfeed
