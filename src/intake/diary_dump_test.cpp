/*
 * Checks the line scan of the diary dump by reading dumps built in memory and comparing the table,
 * the last entry number or the exception with what is expected. The dumps go through readDump,
 * which writes them to a file first, so reading the file is tested together with taking its lines
 * apart; some also go to parseDiaryDump, and both ways must agree. Several tests move a line end,
 * a header or a run of hyphens across offsets where a read buffer may end. The last entry number
 * is an out parameter and is checked after a throw too, since a failed read must still tell how
 * far it came.
 */
#include "intake/diary_dump.h"

#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/program_text.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace jotfeed {

// Has to stand in jotfeed itself: GoogleTest finds it by argument-dependent lookup, which does not
// look into the unnamed namespace below. Without it a failed comparison would show an entry as raw
// bytes.
static std::ostream& operator<<(std::ostream& out, const DiaryEntry& entry) {
  return out << "{date \"" << entry.date << "\", imageList \"" << entry.imageList << "\", title \""
             << entry.title << "\", body \"" << entry.body << "\"}";
}

// Found by the same lookup when EXPECT_EQ compares two entries. A field added to DiaryEntry must
// be added here and in the printer, or the tests would pass over a difference in it.
static bool operator==(const DiaryEntry& a, const DiaryEntry& b) {
  return a.date == b.date && a.imageList == b.imageList && a.title == b.title && a.body == b.body;
}

namespace {

using ::testing::ThrowsMessage;

// Reads `dump` from a file; the last entry number read goes to `lastEntryNumber`.
EntryTable readDump(std::string_view dump, int& lastEntryNumber) {
  // The path is relative, so a test declares its TempDir before the first call. The name also
  // appears in the expected "no entry found" message and is what the tests hand to parseDiaryDump,
  // so it must stay the same in all of these places.
  writeFile("dump.txt", dump);
  return readDiaryFile("dump.txt", lastEntryNumber);
}

EntryTable readDump(std::string_view dump) {
  int lastEntryNumber = 0;
  return readDump(dump, lastEntryNumber);
}

TEST(IsSeparatorLine, NeedsSixtyHyphensAtTheEnd) {
  struct Case {
    std::string line;
    bool expected;
  };
  // Only the last 60 bytes count: text before the hyphens does no harm, one byte after them does.
  // The line with the blank holds 60 hyphens in 61 bytes, but its last 60 bytes are 29 hyphens,
  // the blank and 30 hyphens, so it fails.
  const Case cases[] = {
      {kDashes, true},
      {std::string(59, '-'), false},
      {"ENTRY    1" + kDashes, true},
      {"x" + std::string(59, '-'), false},
      {kDashes + "x", false},
      {"-" + std::string(29, '-') + " " + std::string(30, '-'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSeparatorLine(c.line), c.expected) << "line \"" << c.line << '"';
  }
}

TEST(DropBackgroundCode, ReplacesEveryCopyOfTheFirstCode) {
  struct Case {
    std::string_view raw, expected;
  };
  // The code is "**BG" and the 8 bytes after it, whatever they are; in the first case the "**"
  // behind those 12 bytes therefore stays in the title. A title that ends sooner gives a shorter
  // code: "**BG1234" is replaced whole. Only copies of the first code go, so a second, different
  // code remains.
  const Case cases[] = {
      {"**BG12345678**My day", "\"**My day"},
      {"**BGabcdefghMy day", "\"My day"},
      {"Sunny**BG1234", "Sunny\""},
      {"a**BG11111111b**BG11111111c", "a\"b\"c"},
      {"a**BG11111111b**BG22222222c", "a\"b**BG22222222c"},
      {"no code here", "no code here"},
      {"**bg12345678 lower case", "**bg12345678 lower case"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dropBackgroundCode(c.raw), c.expected) << "title \"" << c.raw << '"';
  }
}

TEST(ReadDiaryFile, FillsRecordsByTheirHeaderNumbers) {
  TempDir dir;
  // The end marker and the "ENDOFILE but no ENTRY" line stand before the first header, where they
  // neither stop the scan nor open an entry. In the image list "-g.jpg" becomes "-g.gif" and
  // "-p.jpg" becomes "-p.png", at each place it occurs but only in lower case. The line after the
  // title is dropped. In the body a lone LF is kept, and 59 hyphens are one too few to start a new
  // entry.
  const std::string dump = "Saved from the site\r\n" + kDumpEnd + "ENDOFILE but no ENTRY" +
                           kDashes + "\r\n" + entryHeader("1") +
                           "Date: 2004/05/06 07:08\r\n"
                           "Images: http://pics.example/a-g.jpg,http://pics.example/b-p.jpg-p.jpg,"
                           "http://pics.example/C-G.JPG\r\n"
                           "Title: **BG00ff00ffMy first day\r\n"
                           "dropped line\r\n"
                           "first line\r\n"
                           "\r\n"
                           "line with\nline feed\r\n" +
                           std::string(59, '-') + "\r\n" + entryHeader("2") +
                           "Date: 2004/05/07 09:10\r\n"
                           "Title: \r\n"
                           "\r\n"
                           "second body\r" +
                           kDumpEnd + "never read\r\n" + entryHeader("3");
  int lastEntryNumber = 0;
  const EntryTable table = readDump(dump, lastEntryNumber);

  EXPECT_EQ(table.entryCount, 2);
  EXPECT_EQ(lastEntryNumber, 2);
  EXPECT_EQ(table.entry(1),
            (DiaryEntry{
                "2004/05/06 07:08",
                "http://pics.example/a-g.gif,http://pics.example/b-p.png-p.png,"
                "http://pics.example/C-G.JPG",
                "\"My first day",
                "first line \r\n \r\nline with\nline feed \r\n" + std::string(59, '-') + " \r\n"}));
  // Entry 2 has an empty title, so its date stands in for it. Its body line ends at a CR without
  // LF, yet is stored with a blank and CR LF like the others.
  EXPECT_EQ(table.entry(2),
            (DiaryEntry{"2004/05/07 09:10", "", "2004/05/07 09:10", "second body \r\n"}));
  EXPECT_EQ(table.entry(3), DiaryEntry{});
}

TEST(ReadDiaryFile, LaterEntryOfTheSameNumberAddsToItsRecord) {
  TempDir dir;
  const EntryTable table = readDump(entryHeader("7") +
                                    "Date: 2001/01/01 00:00\r\n"
                                    "Images: http://p.example/one.jpg\r\n"
                                    "Title: First\r\n\r\n"
                                    "one\r\n" +
                                    entryHeader("7") +
                                    "Date: 2002/02/02 00:00\r\n"
                                    "Title: Second\r\n\r\n"
                                    "two\r\n" +
                                    kDumpEnd);
  // Both headers count, though they share one record. The later date and title replace the earlier
  // ones, the body is appended, and the image list survives because the second entry has no Images
  // line.
  EXPECT_EQ(table.entryCount, 2);
  EXPECT_EQ(table.entry(7), (DiaryEntry{"2002/02/02 00:00", "http://p.example/one.jpg", "Second",
                                        "one \r\ntwo \r\n"}));
}

TEST(ReadDiaryFile, SeparatorAfterTheTitleMakesTheNextEntryBody) {
  TempDir dir;
  // The line after a title is dropped unseen, even when it is a header. Entry 2 therefore never
  // begins, and its Date and Title lines end up as body lines of entry 1.
  const EntryTable table = readDump(entryHeader("1") +
                                    "Date: 2001/01/01 00:00\r\n"
                                    "Title: One\r\n" +
                                    entryHeader("2") +
                                    "Date: 2001/01/02 00:00\r\n"
                                    "Title: Two\r\n"
                                    "text\r\n" +
                                    kDumpEnd);
  EXPECT_EQ(table.entryCount, 1);
  EXPECT_EQ(table.entry(1).body, "Date: 2001/01/02 00:00 \r\nTitle: Two \r\ntext \r\n");
  EXPECT_EQ(table.entry(2), DiaryEntry{});
}

TEST(ReadDiaryFile, ReadsTheHeaderNumberAsAWholeNumber) {
  TempDir dir;
  struct Case {
    std::string_view written;
    int number;
  };
  // A half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. "&H" introduces a
  // hexadecimal number, so "&H1F" is 31. Blank space before the digits and text after them are
  // ignored, and 99999 is the highest number the table takes.
  const Case cases[] = {{"00012", 12}, {"\t12x", 12}, {"12.5", 12},
                        {"13.5", 14},  {"&H1F", 31},  {"99999", 99999}};
  for (const Case& c : cases) {
    int lastEntryNumber = 0;
    const EntryTable table = readDump(
        entryHeader(c.written) + "Date: d\r\nTitle: t\r\n\r\nb\r\n" + kDumpEnd, lastEntryNumber);
    EXPECT_EQ(lastEntryNumber, c.number) << "written \"" << c.written << '"';
    EXPECT_EQ(table.entry(c.number).date, "d") << "written \"" << c.written << '"';
  }
}

TEST(ReadDiaryFile, CorruptEntryEndsTheRunWithItsNumber) {
  TempDir dir;
  struct Case {
    std::string dump;
    std::string message;
  };
  // Date must follow the header, then at most one Images line, then Title, with no blank line
  // between and the words in exact case. The Date line is looked for before the number is checked:
  // entry 0 without a date is reported as missing 'Date', and only with one as out of range.
  // "1E+05" is 100000, one above the highest number; "1E+99" does not fit an int and is reported
  // as the lowest int.
  const Case cases[] = {
      {entryHeader("4") + "Title: t\r\n",
       "Error: Diary file appears corrupt; missing 'Date' on entry 4."},
      {entryHeader("4") + "Date: d\r\nImages: x\r\nImages: y\r\n",
       "Error: Diary file appears corrupt; missing 'Title' on entry 4."},
      {entryHeader("4") + "Date: d\r\n\r\nTitle: t\r\n",
       "Error: Diary file appears corrupt; missing 'Title' on entry 4."},
      {entryHeader("4") + "date: d\r\n",
       "Error: Diary file appears corrupt; missing 'Date' on entry 4."},
      // A separator inside a body is the next header; its number is usually 0.
      {entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\nbody\r\n" + kDashes + "\r\nmore body\r\n",
       "Error: Diary file appears corrupt; missing 'Date' on entry 0."},
      {entryHeader("0") + "Title: t\r\n",
       "Error: Diary file appears corrupt; missing 'Date' on entry 0."},
      {entryHeader("0") + "Date: d\r\n",
       "Error: Diary file appears corrupt; entry number 0 out of range."},
      {entryHeader("-5") + "Date: d\r\n",
       "Error: Diary file appears corrupt; entry number -5 out of range."},
      {entryHeader("1E+05") + "Date: d\r\n",
       "Error: Diary file appears corrupt; entry number 100000 out of range."},
      {entryHeader("1E+99") + "Date: d\r\n",
       "Error: Diary file appears corrupt; entry number -2147483648 out of range."},
  };
  for (const Case& c : cases) {
    EXPECT_THAT([&] { readDump(c.dump); }, ThrowsMessage<EarlyEnd>(c.message)) << c.dump;
  }
}

TEST(ReadDiaryFile, DataEndingBeforeTheEndMarkerIsAFailure) {
  TempDir dir;
  const std::string entry = entryHeader("3") + "Date: d\r\nTitle: t\r\n\r\nbody\r\n";
  struct Case {
    std::string dump;
    int lastEntryNumber;
  };
  // Data that runs out gives RunFailure even where the next expected line is missing, as after a
  // lone Date line; EarlyEnd is for a wrong line that is really there. Ctrl-Z ends the data, so a
  // marker behind it is not seen, and one cut by it after 30 hyphens is no marker.
  const Case cases[] = {
      {entry, 3},
      {entry + "last line", 3},
      {entryHeader("3") + "Date: d\r\n", 3},
      {entryHeader("3") + "Date: d\r\nTitle: t\r", 3},
      {entry + "\x1a" + kDumpEnd, 3},
      {entry + "ENDOFILE" + std::string(30, '-') + "\x1a" + std::string(30, '-') + "\r\n", 3},
  };
  for (const Case& c : cases) {
    int lastEntryNumber = 0;
    EXPECT_THROW(readDump(c.dump, lastEntryNumber), RunFailure) << c.dump;
    EXPECT_EQ(lastEntryNumber, c.lastEntryNumber) << c.dump;
  }
}

TEST(ReadDiaryFile, FileWithoutAnyEntryHeaderIsNotADump) {
  TempDir dir;
  // In the last case the header itself follows a CR LF, and no lone LF stands directly before an
  // entry or an end marker, so nothing turns the lone LFs into line ends.
  const std::string cases[] = {
      "",
      "\x1a" + entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n" + kDumpEnd,
      kDumpEnd,
      "<html><body>A saved page, not a dump.</body></html>\r\n",
      "ENTRY    1" + std::string(59, '-') + "\r\nDate: d\r\n",
      // Read at CR alone, the lone LFs hide the header inside the first line.
      "text\r\nENTRY    1" + kDashes + "\nDate: d\nTitle: t\n\nbody\n",
  };
  for (const std::string& dump : cases) {
    int lastEntryNumber = 0;
    EXPECT_THAT([&] { readDump(dump, lastEntryNumber); },
                ThrowsMessage<EarlyEnd>("Error: Not a diary dump: no entry found in dump.txt."))
        << dump;
    // The number is set only when a header is read, so it keeps the caller's 0.
    EXPECT_EQ(lastEntryNumber, 0) << dump;
  }
}

TEST(ReadDiaryFile, EndMarkerNeedsNoLineEndAndDataStopsAtCtrlZ) {
  TempDir dir;
  const std::string entry = entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\nbody\r\n";
  // Whatever follows the 60 hyphens, be it nothing, Ctrl-Z or a CR and Ctrl-Z, the marker counts
  // and adds nothing to the body.
  const std::string cases[] = {
      entry + "ENDOFILE" + kDashes,
      entry + "ENDOFILE" + kDashes + "\x1a" + "\r\n" + entryHeader("2"),
      entry + "ENDOFILE" + kDashes + "\r\x1a",
  };
  for (const std::string& dump : cases) {
    const EntryTable table = readDump(dump);
    EXPECT_EQ(table.entryCount, 1) << dump;
    EXPECT_EQ(table.entry(1).body, "body \r\n") << dump;
  }
}

TEST(ReadDiaryFile, LinesReadTheSameWhereverTheFileIsCutIntoPieces) {
  TempDir dir;
  // The body line's CR, and the LF after it, fall on each side of every power-of-two offset
  // from 64 KiB to 1 MiB, where a reader's buffer may end.
  const std::string head = entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n";
  for (std::size_t boundary = std::size_t{1} << 16; boundary <= (std::size_t{1} << 20);
       boundary *= 2) {
    for (std::size_t shift = 0; shift < 4; ++shift) {
      // The CR lands at offset boundary - 2 + shift. For 65536 that is 65534 to 65537: the whole
      // CR LF before the cut, the pair split by it, the CR as first byte after it, and the CR one
      // byte further on.
      const std::size_t length = boundary - head.size() - 2 + shift;
      std::string line(length, 'x');
      // This lone LF stands before an "x", not before an entry, so it must come back as part of
      // the line.
      line[length / 2] = '\n';
      const EntryTable table = readDump(head + line + "\r\nnext\r\n" + kDumpEnd);
      EXPECT_EQ(table.entry(1).body, line + " \r\nnext \r\n") << "line of " << length << " bytes";
    }
  }
}

// `dump` with every CR LF written as LF alone.
std::string withLineFeedsAlone(std::string_view dump) {
  return replaceEvery(dump, "\r\n", "\n");
}

TEST(ReadDiaryFile, DataWithoutAnyCarriageReturnEndsItsLinesAtLineFeeds) {
  TempDir dir;
  const std::string dump = "Saved from the site\r\n" + entryHeader("1") +
                           "Date: 2004/05/06 07:08\r\n"
                           "Images: http://pics.example/a-g.jpg\r\n"
                           "Title: First\r\n"
                           "dropped line\r\n"
                           "first line\r\n"
                           "\r\n" +
                           entryHeader("2") +
                           "Date: 2004/05/07 09:10\r\nTitle: \r\n\r\nsecond\r\n" + kDumpEnd;
  // The CR LF form of the dump serves as the model: each variant below has to give the same two
  // entries.
  const EntryTable expected = readDump(dump);
  ASSERT_EQ(expected.entryCount, 2);
  // Lines before the first header fill more than any reader's buffer, so that the first CR,
  // when there is one, lies far beyond the first read.
  std::string padding;
  // 200000 lines of 23 bytes make 4.6 million bytes.
  for (int line = 0; line < 200000; ++line) {
    padding += "a line before the dump\n";
  }
  // With a CR anywhere in the data, the entries after lone LFs still make every lone LF a
  // line end.
  const std::string cases[] = {
      withLineFeedsAlone(dump),
      withLineFeedsAlone(dump) + "\x1a" + "after the data\r\n",
      padding + withLineFeedsAlone(dump),
      withLineFeedsAlone(dump) + "\r",
      padding + withLineFeedsAlone(dump) + "\r",
      padding + "\r" + withLineFeedsAlone(dump),
  };
  for (const std::string& c : cases) {
    // Only the tail is shown, as the padded cases run to megabytes. substr throws if the start
    // lies past the end, so a case must have at least 40 bytes; each holds the whole dump and
    // does.
    const std::string shown = c.substr(c.size() - 40);
    int lastEntryNumber = 0;
    // The braced list holds both tables for the length of the loop, one read from the file and one
    // from memory.
    for (const EntryTable& table :
         {readDump(c, lastEntryNumber), parseDiaryDump(c, lastEntryNumber, "dump.txt")}) {
      EXPECT_EQ(table.entryCount, 2) << shown;
      for (int number = 1; number <= 2; ++number) {
        EXPECT_EQ(table.entry(number), expected.entry(number)) << shown;
      }
    }
  }
}

// A dump edited or joined on another system: some entries end their lines with LF alone.
TEST(ReadDiaryFile, EntriesAfterLoneLineFeedsAreNotLost) {
  TempDir dir;
  const std::string first = entryHeader("1") + "Date: 2004/05/06 07:08\r\nTitle: One\r\n\r\na\r\n";
  const std::string second =
      entryHeader("2") + "Date: 2004/05/07 09:10\r\nTitle: Two\r\n\r\nb\r\nc\r\n";
  const std::string third =
      entryHeader("3") + "Date: 2004/05/08 10:11\r\nTitle: Three\r\n\r\nd\r\n";
  const EntryTable expected = readDump("Saved page\r\n" + first + second + third + kDumpEnd);
  ASSERT_EQ(expected.entryCount, 3);
  std::string padding;
  for (int line = 0; line < 20000; ++line) {
    padding += "a line of the saved page\r\n";
  }
  // In the first and last cases the entry with lone LFs has a header that follows a CR LF. What
  // shows that its LFs end lines comes only after its body, as the lone LF before the next header
  // or the end marker, so lines already passed must still come out right.
  const std::string cases[] = {
      "Saved page\r\n" + first + withLineFeedsAlone(second) + third + kDumpEnd,
      "Saved page\n" + withLineFeedsAlone(first) + second + third + kDumpEnd,
      // Only the last body line, the one before the end marker, ends in LF.
      "Saved page\r\n" + first + second + third.substr(0, third.size() - 2) + "\n" + kDumpEnd,
      "Saved page\r\n" + padding + first + second + withLineFeedsAlone(third + kDumpEnd),
  };
  for (const std::string& dump : cases) {
    int lastEntryNumber = 0;
    for (const EntryTable& table :
         {readDump(dump, lastEntryNumber), parseDiaryDump(dump, lastEntryNumber, "dump.txt")}) {
      ASSERT_EQ(table.entryCount, 3) << dump.substr(dump.size() - 200);
      for (int number = 1; number <= 3; ++number) {
        EXPECT_EQ(table.entry(number), expected.entry(number)) << dump.substr(dump.size() - 200);
      }
    }
  }
  // A lone LF before anything else is an ordinary byte of a line that ends at CR.
  const EntryTable inBody =
      readDump(entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\nx\ny\nEND\r\n" + kDumpEnd);
  // "END" is only the start of the end marker's word, which is not enough to make the LF before it
  // a line end.
  EXPECT_EQ(inBody.entryCount, 1);
  EXPECT_EQ(inBody.entry(1).body, "x\ny\nEND \r\n");
}

// The file is read in pieces: the bytes that decide how its lines end may lie on both sides of
// a cut.
TEST(ReadDiaryFile, LoneLineFeedBeforeAnEntryIsFoundWhereverTheFileIsCut) {
  TempDir dir;
  const std::string second =
      withLineFeedsAlone(entryHeader("2")) + "Date: e\nTitle: u\n\nb\n" + kDumpEnd;
  for (std::size_t boundary = std::size_t{1} << 16; boundary <= (std::size_t{1} << 20);
       boundary *= 2) {
    // `before` is how many bytes of the header lie ahead of the cut: 0 puts the LF last in its
    // piece and "ENTRY" at the start of the next, 3 splits it into "ENT" and "RY", and 5 leaves
    // the whole word before the cut.
    for (const std::size_t before : {0, 1, 2, 3, 5, 8, 9}) {
      const std::string lead = entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n";
      // The lone LF before "ENTRY" stands `before` bytes ahead of the boundary.
      const std::string filler(boundary - before - lead.size() - 1, 'x');
      int lastEntryNumber = 0;
      const EntryTable table = readDump(lead + filler + "\n" + second, lastEntryNumber);
      EXPECT_EQ(table.entryCount, 2) << boundary << " " << before;
      EXPECT_EQ(table.entry(2).date, "e") << boundary << " " << before;
      EXPECT_EQ(table.entry(1).body, filler + " \r\n") << boundary << " " << before;
    }
  }
}

TEST(ReadDiaryFile, LinesAreTakenApartTheSameWhereverTheFileIsCut) {
  TempDir dir;
  // A line of interest starts `before` bytes ahead of every power-of-two offset from 64 KiB to
  // 1 MiB, so that a reader's buffer may end in its opening, in its hyphens or just after them.
  const std::string entryOne = entryHeader("1") + "Date: d\r\nTitle: t\r\n\r\n";
  const std::string notSeparator = "a" + std::string(59, '-');
  struct Case {
    std::string_view name;
    std::string lead, next, rest;
    std::string_view bodyAfterFiller;
  };
  // All three cases end with entry 2 dated "e", so the checks on number and date are shared. The
  // filler is a body line of entry 1 in the first two and the title of entry 2 in the third, where
  // the 100 bytes of "z" are the dropped line, long enough for each cut to fall inside it.
  const Case cases[] = {
      {"header", entryOne, "ENTRY    2" + kDashes, "Date: e\r\nTitle: u\r\n\r\nb\r\n" + kDumpEnd,
       ""},
      {"59 hyphens", entryOne, notSeparator,
       "b\r\n" + entryHeader("2") + "Date: e\r\nTitle: u\r\n\r\n" + kDumpEnd,
       "a----------------------------------------------------------- \r\nb \r\n"},
      {"dropped line", entryHeader("2") + "Date: e\r\nTitle: ", std::string(100, 'z'),
       "b\r\n" + kDumpEnd, ""},
  };
  for (std::size_t boundary = std::size_t{1} << 16; boundary <= (std::size_t{1} << 20);
       boundary *= 2) {
    // The opening "ENTRY    2" has 10 bytes, so 5 cuts after the word, 10 just before the hyphens
    // and 11 after the first of them. 60 cuts right behind the line of "a" and 59 hyphens, which
    // must not pass for a separator.
    for (const std::size_t before : {1, 5, 8, 10, 11, 30, 59, 60, 69, 70}) {
      for (const Case& c : cases) {
        const std::string filler(boundary - before - c.lead.size() - 2, 'x');
        int lastEntryNumber = 0;
        const EntryTable table =
            readDump(c.lead + filler + "\r\n" + c.next + "\r\n" + c.rest, lastEntryNumber);
        const std::string where = std::string(c.name) + " cut after " + std::to_string(before);
        EXPECT_EQ(lastEntryNumber, 2) << where;
        EXPECT_EQ(table.entry(2).date, "e") << where;
        if (c.name == "dropped line") {
          EXPECT_EQ(table.entry(2).title, filler) << where;
          EXPECT_EQ(table.entry(2).body, "b \r\n") << where;
        } else {
          EXPECT_EQ(table.entry(1).body, filler + " \r\n" + std::string(c.bodyAfterFiller))
              << where;
        }
      }
    }
  }
}

TEST(ParseDiaryDump, ReadsBytesInMemoryAsTheFileIsRead) {
  TempDir dir;
  const std::string entry = entryHeader("2") + "Date: d\r\nTitle: t\r\n\r\nbody\nmore\r\n";
  const std::string dumps[] = {
      entry + kDumpEnd,
      entry + "ENDOFILE" + kDashes + "\x1a" + "junk",
      entry + "\r\n\r\n" + kDumpEnd,
      entryHeader("1") + kDumpEnd,
      entry,
      entry + "\x1a" + kDumpEnd,
      "",
      "\x1a" + entry + kDumpEnd,
      withLineFeedsAlone(entry + kDumpEnd),
      withLineFeedsAlone(entry + kDumpEnd) + "\r",
  };
  for (const std::string& dump : dumps) {
    int fromFile = 0;
    int fromMemory = 0;
    // "table" stands for a read that did not throw; otherwise the exception's text replaces it, so
    // one comparison covers both success and message. The tables are declared outside the try
    // blocks, so that after a throw both are still empty and can be compared.
    std::string fileOutcome = "table";
    std::string memoryOutcome = "table";
    EntryTable fileTable;
    EntryTable memoryTable;
    try {
      fileTable = readDump(dump, fromFile);
    } catch (const std::exception& end) {
      fileOutcome = end.what();
    }
    try {
      memoryTable = parseDiaryDump(dump, fromMemory, "dump.txt");
    } catch (const std::exception& end) {
      memoryOutcome = end.what();
    }
    EXPECT_EQ(memoryOutcome, fileOutcome) << dump;
    EXPECT_EQ(fromMemory, fromFile) << dump;
    EXPECT_EQ(memoryTable.entryCount, fileTable.entryCount) << dump;
    for (int number = 1; number <= 2; ++number) {
      EXPECT_EQ(memoryTable.entry(number), fileTable.entry(number)) << dump;
    }
  }
}

TEST(ReadDiaryFile, UnreadableDumpIsAFailure) {
  TempDir dir;
  makeDirs("folder");
  int lastEntryNumber = 0;
  EXPECT_THROW(readDiaryFile("missing.txt", lastEntryNumber), RunFailure);
  // Some systems let a folder be opened like a file and fail only at the first read, so this
  // covers a later failure than the missing file does.
  EXPECT_THROW(readDiaryFile("folder", lastEntryNumber), RunFailure);
}

TEST(EntryTable, KnowsTheLowestAndTheHighestNumberGivenARecord) {
  EntryTable table;
  EXPECT_EQ(table.lowestNumber(), 0);
  EXPECT_EQ(table.highestNumber(), 0);
  // The numbers come out of order on purpose: 40 grows the table to 41 slots, 7 then lowers the
  // lowest number, and 12 changes neither end.
  table.record(40);
  table.record(7);
  table.record(12);
  EXPECT_EQ(table.lowestNumber(), 7);
  EXPECT_EQ(table.highestNumber(), 40);
  EXPECT_EQ(table.entry(8), DiaryEntry{});  // a gap reads as an empty entry
}

}  // namespace
}  // namespace jotfeed
