#include "intake/date_stamp.h"

#include <array>
#include <cstdint>

#include "text/text.h"

namespace jotfeed {

namespace {

// A number zero-padded on the left to `width` digits; a longer number is written in full. The
// only negative value a field can hold is -2147483648 (a number too large for 32 bits), written
// in full; the sign would go in front of the padded digits.
std::string paddedNumber(std::int32_t value, std::size_t width) {
  const std::int64_t wide = value;
  std::string digits = numberText(wide < 0 ? -wide : wide);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return wide < 0 ? "-" + digits : digits;
}

// One bound of the range from its own text. The start takes 1 for a month or day that is not
// above 0; the end takes 12 and 31 instead, and 23 and 59 for an hour or minute piece that is
// empty (not merely zero or without a number).
std::string buildBound(std::string_view text, bool isEnd) {
  const std::string dateWord = textPiece(text, " ", 1);
  const std::string timeWord = textPiece(text, " ", 2);
  const std::int32_t year = wholeNumber(textPiece(text, "/", 1));
  std::int32_t month = wholeNumber(textPiece(text, "/", 2));
  std::int32_t day = wholeNumber(textPiece(dateWord, "/", 3));
  const std::string hourPiece = textPiece(timeWord, ":", 1);
  const std::string minutePiece = textPiece(timeWord, ":", 2);
  std::int32_t hour = wholeNumber(hourPiece);
  std::int32_t minute = wholeNumber(minutePiece);
  if (month <= 0) {
    month = isEnd ? 12 : 1;
  }
  if (day <= 0) {
    day = isEnd ? 31 : 1;
  }
  if (isEnd && hourPiece.empty()) {
    hour = 23;
  }
  if (isEnd && minutePiece.empty()) {
    minute = 59;
  }
  return paddedNumber(year, 4) + "/" + paddedNumber(month, 2) + "/" + paddedNumber(day, 2) + " " +
         paddedNumber(hour, 2) + ":" + paddedNumber(minute, 2);
}

}  // namespace

DateRange parseDateRange(std::string_view answer) {
  DateRange range;
  if (answer.empty()) {
    return range;
  }
  // Spaces only are trimmed: a tab at either end stays part of the bound.
  const std::string startText = trimBlanks(textPiece(answer, "-", 1));
  std::string endText = trimBlanks(textPiece(answer, "-", 2));
  if (endText.empty()) {
    endText = startText;
  }
  range.start = buildBound(startText, false);
  range.end = buildBound(endText, true);
  if (range.start > range.end) {
    // Typed the other way round ("2010 - 2009"): each text is read again in the other role,
    // with that role's defaults, so the range covers both ends whole. Each text reads no later
    // as a start than as an end, so the two come out in order.
    range.start = buildBound(endText, false);
    range.end = buildBound(startText, true);
  }
  return range;
}

bool stampInRange(std::string_view stamp, std::string_view rangeStart, std::string_view rangeEnd) {
  return rangeStart <= stamp && stamp <= rangeEnd;
}

std::string monthAbbrev(std::int32_t month) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) {
    return "Huh";
  }
  return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string weekdayAbbrev(std::int32_t year, std::int32_t month, std::int32_t day) {
  static constexpr std::array<int, 12> kMonthKeys = {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};
  static constexpr std::array<int, 4> kCenturyKeys = {6, 4, 2, 0};
  static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};
  // The sum is kept in 64 bits so that a day near the 32-bit limits cannot overflow; every
  // division and remainder truncates towards zero, as on 32-bit integers.
  const std::int32_t yy = year % 100;
  std::int64_t s = static_cast<std::int64_t>(day) + yy / 4;
  if (month >= 1 && month <= 12) {
    s += kMonthKeys[static_cast<std::size_t>(month - 1)];
  }
  const bool isLeapYear = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month < 3 && isLeapYear) {
    s -= 1;
  }
  int century = (year / 100) % 4;
  if (century < 0) {
    century += 4;
  }
  s += kCenturyKeys[static_cast<std::size_t>(century)] + yy;
  const std::int64_t r = (s - 1) % 7;
  if (r < 0 || r > 6) {
    return "";
  }
  return kWeekdays[static_cast<std::size_t>(r)];
}

std::string pubDateText(std::string_view stamp) {
  const std::int32_t year = wholeNumber(textRange(stamp, 1, 4));
  const std::int32_t month = wholeNumber(textRange(stamp, 6, 7));
  const std::int32_t day = wholeNumber(textRange(stamp, 9, 10));
  return weekdayAbbrev(year, month, day) + ", " + textRange(stamp, 9, 10) + " " +
         monthAbbrev(month) + " " + textRange(stamp, 1, 4) + " " + textRange(stamp, 12, 13) + ":" +
         textRange(stamp, 15, 16) + ":00 EST";
}

}  // namespace jotfeed
