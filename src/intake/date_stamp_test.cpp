#include "intake/date_stamp.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

TEST(ParseDateRange, NormalisesEachBoundFieldByField) {
  struct Case {
    std::string_view answer, start, end;
  };
  const Case cases[] = {
      {"", "0001/01/01 00:00", "9999/12/31 23:59"},
      {" ", "0000/01/01 00:00", "0000/12/31 23:59"},
      {"2008/04/25", "2008/04/25 00:00", "2008/04/25 23:59"},
      {"2008/4", "2008/04/01 00:00", "2008/04/31 23:59"},
      {"2008", "2008/01/01 00:00", "2008/12/31 23:59"},
      {"2008/04/25 14", "2008/04/25 14:00", "2008/04/25 14:59"},
      {"2008/04/25 14:05 - 2008/05/01", "2008/04/25 14:05", "2008/05/01 23:59"},
      {" - 2008/05/01", "0000/01/01 00:00", "2008/05/01 23:59"},
      {"08/4/5 9:5", "0008/04/05 09:05", "0008/04/05 09:05"},
      {"2008/13/40 25:99", "2008/13/40 25:99", "2008/13/40 25:99"},
      // Hour and minute defaults of the end depend on the piece being empty, not on its value.
      {"2008/04/25 00:00", "2008/04/25 00:00", "2008/04/25 00:00"},
      {"2008/04/25 x:y", "2008/04/25 00:00", "2008/04/25 00:00"},
      // Month and day defaults depend on the value: zero and no number take them too.
      {"2008/00/x", "2008/01/01 00:00", "2008/12/31 23:59"},
      // Pieces after a second "-" are ignored; tabs are not trimmed and stop no number.
      {"2008/01/02-2008/03/04-2009", "2008/01/02 00:00", "2008/03/04 23:59"},
      {"\t2008/01/02", "2008/01/02 00:00", "2008/01/02 23:59"},
      // A five-digit year keeps its digits. A "-" always cuts the answer, so no field reads
      // as a negative number: "-5" is an empty start and an end of year 5.
      {"12345/6/7", "12345/06/07 00:00", "12345/06/07 23:59"},
      {"-5", "0000/01/01 00:00", "0005/12/31 23:59"},
      // A field too large for 32 bits is the lowest 32-bit number, written in full.
      {"99999999999/1/1", "-2147483648/01/01 00:00", "-2147483648/01/01 23:59"},
  };
  for (const Case& c : cases) {
    const DateRange range = parseDateRange(c.answer);
    EXPECT_EQ(range.start, c.start) << "answer \"" << c.answer << '"';
    EXPECT_EQ(range.end, c.end) << "answer \"" << c.answer << '"';
  }
}

TEST(ParseDateRange, ReadsAReversedAnswerTheOtherWayRound) {
  struct Case {
    std::string_view answer, start, end;
  };
  const Case cases[] = {
      {"2010 - 2009", "2009/01/01 00:00", "2010/12/31 23:59"},
      {"2008/05/01 - 2008/04/01", "2008/04/01 00:00", "2008/05/01 23:59"},
      {"2008/05 - 2008/04/30 12", "2008/04/30 12:00", "2008/05/31 23:59"},
      {"2008/04/25 14:05 - 2008/04/25 9", "2008/04/25 09:00", "2008/04/25 14:05"},
      // Bounds that come out in order are read as before.
      {"2008/04/25 14:05 - 2008/04/25", "2008/04/25 14:05", "2008/04/25 23:59"},
      {"2009 - 2009", "2009/01/01 00:00", "2009/12/31 23:59"},
  };
  for (const Case& c : cases) {
    const DateRange range = parseDateRange(c.answer);
    EXPECT_EQ(range.start, c.start) << "answer \"" << c.answer << '"';
    EXPECT_EQ(range.end, c.end) << "answer \"" << c.answer << '"';
  }
}

TEST(StampInRange, IncludesBothBoundsAndOrdersBytesUnsigned) {
  const std::string start = "2008/04/25 14:05";
  const std::string end = "2008/05/01 23:59";
  EXPECT_TRUE(stampInRange("2008/04/25 14:05", start, end));
  EXPECT_TRUE(stampInRange("2008/05/01 23:59", start, end));
  EXPECT_FALSE(stampInRange("2008/05/02 00:00", start, end));
  EXPECT_FALSE(stampInRange("2008/04/25 14:04", start, end));
  EXPECT_FALSE(stampInRange("", start, end));
  // A proper prefix sorts first; a byte above 127 sorts after every ASCII byte.
  EXPECT_FALSE(stampInRange("2008/04/25", start, end));
  EXPECT_TRUE(stampInRange("2008/04/25 14:05\xE9", start, end));
  EXPECT_FALSE(stampInRange("2008/05/01 23:59\xE9", start, end));
  EXPECT_FALSE(stampInRange("\xE9", "0001/01/01 00:00", "9999/12/31 23:59"));
}

TEST(MonthAbbrev, NamesOneToTwelveAndHuhOtherwise) {
  EXPECT_EQ(monthAbbrev(1), "Jan");
  EXPECT_EQ(monthAbbrev(12), "Dec");
  EXPECT_EQ(monthAbbrev(0), "Huh");
  EXPECT_EQ(monthAbbrev(13), "Huh");
  EXPECT_EQ(monthAbbrev(-2147483647 - 1), "Huh");
}

TEST(WeekdayAbbrev, GivesTheCalendarWeekday) {
  struct Case {
    int year, month, day;
    std::string_view weekday;
  };
  const Case cases[] = {
      {2008, 4, 25, "Fri"},  {2008, 8, 1, "Fri"},  {2000, 1, 1, "Sat"}, {2000, 2, 29, "Tue"},
      {1999, 3, 1, "Mon"},   {1900, 1, 1, "Mon"},  {2100, 3, 1, "Mon"}, {1, 1, 1, "Mon"},
      {9999, 12, 31, "Fri"}, {2008, 13, 1, "Tue"}, {2008, 0, 1, "Mon"}, {2008, 1, -20, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdayAbbrev(c.year, c.month, c.day), c.weekday)
        << c.year << '/' << c.month << '/' << c.day;
  }
}

TEST(WeekdayAbbrev, AgreesWithTheCalendarOnTheFirstOfEveryMonthOfFourCenturies) {
  using namespace std::chrono;
  static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int y = 1800; y < 2200; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      for (unsigned d : {1u, 28u}) {
        const weekday expected{sys_days{year{y} / month{m} / day{d}}};
        ASSERT_EQ(weekdayAbbrev(y, static_cast<int>(m), static_cast<int>(d)),
                  kNames[expected.c_encoding()])
            << y << '/' << m << '/' << d;
      }
    }
  }
  const weekday leapDay{sys_days{year{2400} / February / day{29}}};
  EXPECT_EQ(weekdayAbbrev(2400, 2, 29), kNames[leapDay.c_encoding()]);
}

TEST(WeekdayAbbrev, StaysDefinedAtTheEdgesOf32Bits) {
  EXPECT_EQ(weekdayAbbrev(2008, 4, 2147483647), weekdayAbbrev(2008, 4, 2147483647 - 7));
  EXPECT_EQ(weekdayAbbrev(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1), "");
}

TEST(PubDateText, WritesTheStampFieldsAsTheyStand) {
  struct Case {
    std::string_view stamp, text;
  };
  const Case cases[] = {
      {"2008/04/25 14:05", "Fri, 25 Apr 2008 14:05:00 EST"},
      {"2008/02/29 09:00", "Fri, 29 Feb 2008 09:00:00 EST"},
      {"2008/08/05 23:59", "Tue, 05 Aug 2008 23:59:00 EST"},
      // Month 13 has no name and adds no key to the weekday.
      {"2008/13/01 00:00", "Tue, 01 Huh 2008 00:00:00 EST"},
      {"2008/04", "Mon,  Apr 2008 ::00 EST"},
      {"", "Thu,  Huh  ::00 EST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pubDateText(c.stamp), c.text) << "stamp \"" << c.stamp << '"';
  }
}

}  // namespace
}  // namespace jotfeed
