/*
 * Pins down the order of the conversion steps by cases whose result would change if two steps were
 * swapped, such as a marker hidden inside a link's address. Further cases cover the edges of the
 * date range and the cleaning of odd bytes in titles and dates.
 */
#include "convert/entry_conversion.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

constexpr std::string_view kDate = "2008/04/25 14:05";

TEST(CleanEntryBody, RemovesMarkersThenCleansTheLinks) {
  RunSettings settings;
  // Needed for the cases below: with the switch off, a body holding "**OKUONLY**" gives nothing,
  // as the next test shows.
  settings.audience.includeOkuOnly = true;
  struct Case {
    std::string_view body;
    bool stripLinks;
    std::string_view expected;
  };
  const Case cases[] = {
      {"**OKUONLY**see <a href=\"/diary/1\">mine</a> **F-LINK:x** \r\n", true,
       "see mine (Original forum unavailable, sorry) \r\n"},
      {"**OKUONLY**see <a href=\"/diary/1\">mine</a> \r\n", false,
       "see <a href=\"https://www.oku-diary.example/diary/1\">mine</a> \r\n"},
      // The marker goes before the anchors are looked at: this one then points into the site.
      {"<a href=\"https://www.oku-di**OKUONLY**ary.example/x\">y</a>", true, "y"},
  };
  for (const Case& c : cases) {
    settings.stripLinks = c.stripLinks;
    // The result is compared as an optional, so an entry wrongly left out fails the check instead
    // of being dereferenced.
    EXPECT_EQ(cleanEntryBody(std::string(c.body), kDate, settings), std::string(c.expected))
        << "body \"" << c.body << '"';
  }
}

TEST(CleanEntryBody, LeavesOutEntriesOfAKindNotIncludedOrOutsideTheRange) {
  RunSettings settings;
  settings.range = {"2008/01/01 00:00", "2008/12/31 23:59"};
  struct Case {
    std::string_view date, body;
  };
  // The marker cases use a date within the range and the date cases a body without markers, so
  // each has only one reason to be left out. The two dates lie one minute before the range and one
  // minute after it.
  const Case cases[] = {
      {kDate, "**BLIST1** x"},
      // The marker counts although link stripping would have taken the anchor holding it.
      {kDate, "<a href=\"/diary/**OKUONLY**1\">x</a>"},
      {"2007/12/31 23:59", "x"},
      {"2009/01/01 00:00", "x"},
      {"", "x"},  // a missing date line sorts before every range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cleanEntryBody(std::string(c.body), c.date, settings), std::nullopt)
        << "date \"" << c.date << "\", body \"" << c.body << '"';
  }
  // The end of the range belongs to it: its last minute is kept.
  EXPECT_EQ(cleanEntryBody("x", "2008/12/31 23:59", settings), "x");
}

TEST(ItemTitle, DropsTagsAndEscapes) {
  EXPECT_EQ(itemTitle(" <b>Hello</b> & \"bye\"\x01 "), "Hello &amp; &quot;bye&quot;");
}

TEST(ItemPubDate, KeepsAWellFormedStampAndCleansAnyOtherDateLikeATitle) {
  struct Case {
    std::string_view date, expected;
  };
  // The stamp with a zero byte is given its length of 16, since a plain literal would end at that
  // byte. The last stamp is split before the "5", which would otherwise be read as part of the hex
  // escape; its bytes FF and FE come out as two-byte UTF-8, while 7F is dropped.
  const Case cases[] = {
      {"2008/04/25 14:05", "Fri, 25 Apr 2008 14:05:00 EST"},
      {"2008/04/25 14:05 <b>&", "Fri, 25 Apr 2008 14:05:00 EST"},  // only 16 bytes are read
      {"2008/04/25 1<:0&", "Fri, 25 Apr 2008 1&lt;:0&amp;:00 EST"},
      {"2008/04/25 14:'\"", "Fri, 25 Apr 2008 14:&apos;&quot;:00 EST"},
      {std::string_view("2008/04/25 \x1b\x07:\0>", 16), "Fri, 25 Apr 2008 :&gt;:00 EST"},
      {"2008/04/25 \xff\xfe:\x7f"
       "5",
       "Fri, 25 Apr 2008 \xC3\xBF\xC3\xBE:5:00 EST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(itemPubDate(c.date), c.expected) << "date \"" << c.date << '"';
  }
}

TEST(ItemDescription, ExpandsPictureCodesWithTheExportedNamesAndEscapes) {
  const EntryPictures pictures{{"404", "my-day-2.png"}, "2008/04"};
  // Position 2 picks the second name, and the numbered code keeps the gallery from being added at
  // the end.
  EXPECT_EQ(itemDescription("a & b **PIX2** ", pictures, "/photos/"),
            "a &amp; b &lt;a href=&quot;/photos/2008/04/my-day-2.png&quot;&gt;"
            "&lt;img src=&quot;/photos/2008/04/t-my-day-2.jpg&quot; /&gt;&lt;/a&gt; ");
}

}  // namespace
}  // namespace jotfeed
