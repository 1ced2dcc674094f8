// Date stamps ("YYYY/MM/DD HH:MM", compared as byte strings), date ranges and the calendar text
// of feed items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_settings.h"

namespace jotfeed {

// Turns the answer of the date range question into two stamps, start never after end: when the
// first text reads later than the second, the second is read as the start and the first as the
// end ("2010 - 2009" is 2009/01/01 00:00 to 2010/12/31 23:59).
DateRange parseDateRange(std::string_view answer);

// start <= stamp <= end, comparing bytes as unsigned values, a proper prefix first.
bool stampInRange(std::string_view stamp, std::string_view rangeStart, std::string_view rangeEnd);

// "Jan" to "Dec" for 1 to 12, "Huh" for anything else.
std::string monthAbbrev(std::int32_t month);

// "Sun" to "Sat" for a date, or the empty text for a negative remainder.
std::string weekdayAbbrev(std::int32_t year, std::int32_t month, std::int32_t day);

// The publication date of a feed item, "Fri, 25 Apr 2008 14:05:00 EST", from the stamp's fields
// as they stand.
std::string pubDateText(std::string_view stamp);

}  // namespace jotfeed
