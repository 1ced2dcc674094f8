/*
 * Runs PictureExport on folders in a temporary directory, with a scripted console and a fake image
 * library that knows only the picture sizes a test sets. The base name tests start a fresh export
 * for each question, so nothing learned from one folder reaches the next. The tests of whole
 * entries mostly share one export per test, whose knowledge of an entry folder outlives a call;
 * some change the disk between calls to see how it copes. A copy without a size set plays the
 * picture that cannot be thumbnailed. The last suite repeats a chain of dependent names with
 * different numbers of threads.
 */
#include "images/picture_export.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/fake_image_library.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace jotfeed {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Thumbnail = FakeImageLibrary::Thumbnail;

// The image folder as the dialogue gives it, ending in the separator.
const std::string kOut = printedPaths("out/");

// The targets of the thumbnails asked for, in order.
std::vector<std::string> thumbnailTargets(const FakeImageLibrary& images) {
  std::vector<std::string> targets;
  for (const Thumbnail& thumbnail : images.thumbnails()) {
    targets.push_back(thumbnail.target);
  }
  return targets;
}

// The base name as a fresh run would choose it, reading the folder from the disk.
std::string makePictureBaseName(std::string_view title, std::string_view date,
                                const std::string& imageDir) {
  ScriptedConsole console;
  FakeImageLibrary images;
  return PictureExport(console, images).makePictureBaseName(title, date, imageDir);
}

TEST(MakePictureBaseName, ReducesTheTitleToAStem) {
  struct Case {
    std::string title, expected;
  };
  // In the last case the three full groups with their hyphens make 33 characters and "abcdef"
  // brings them to 39, so the 40th is the hyphen and it stays.
  const Case cases[] = {
      {"My Day at the Zoo!", "my-day-at-the-zoo"},
      {"  Two  blanks  ", "two--blanks"},
      {"<b>Bold</b> & more", "bboldb--more"},
      {"\xc3\xa9t\xc3\xa9 2008", "ete-2008"},
      {"!?!", ""},
      {"Tab\there", "tabhere"},
      // Cut after 40 characters, which can leave a hyphen at the end.
      {"abcdefghij abcdefghij abcdefghij abcdefgh xyz", "abcdefghij-abcdefghij-abcdefghij-abcdefg"},
      {"abcdefghij abcdefghij abcdefghij abcdefg xyz", "abcdefghij-abcdefghij-abcdefghij-abcdefg"},
      {"abcdefghij abcdefghij abcdefghij abcdef xyz", "abcdefghij-abcdefghij-abcdefghij-abcdef-"},
  };
  // The image folder is never filled here, so every stem is free and comes back without a number.
  TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(makePictureBaseName(c.title, "2008/04/25 13:05", kOut), c.expected)
        << "for \"" << c.title << '"';
  }
}

TEST(MakePictureBaseName, AddsANumberWhileAPlainFileStartsWithTheBase) {
  TempDir dir;
  makeDirs("out/2008/04");
  makeDirs("out/2008/05");
  // This one file begins with "walk-", with "walk-in-" and with "walk-in-the-park-", so it takes
  // the stems of three different titles.
  writeFile("out/2008/04/walk-in-the-park-1.jpg", "x");
  writeFile("out/2008/04/walk1-1.jpg", "x");
  writeFile("out/2008/04/.walk2-1.jpg", "x");  // hidden: does not count
  makeDirs("out/2008/04/walk2-1.jpg");         // a folder does not count
  writeFile("out/2008/04/walk3.jpg", "x");     // no hyphen after the base

  // "walk-" is taken by the park picture and "walk1-" by a file of its own; the hidden file and
  // the folder do not hold "walk2-", so the search stops at 2.
  EXPECT_EQ(makePictureBaseName("Walk", "2008/04/25 13:05", kOut), "walk2");
  // Names are compared within one month's folder only, and May is empty.
  EXPECT_EQ(makePictureBaseName("Walk", "2008/05/25 13:05", kOut), "walk");
  EXPECT_EQ(makePictureBaseName("Walk in", "2008/04/25 13:05", kOut), "walk-in1");
  EXPECT_EQ(makePictureBaseName("Walk in the park", "2008/04/01 00:00", kOut), "walk-in-the-park1");
}

TEST(MakePictureBaseName, EmptyStemIsNumberedWhenTaken) {
  TempDir dir;
  makeDirs("out/2008/04");
  // With an empty stem the prefix looked for is the hyphen alone, which this name begins with, so
  // the base becomes just the number.
  writeFile("out/2008/04/-1.jpg", "x");
  EXPECT_EQ(makePictureBaseName("!!", "2008/04/25 13:05", kOut), "1");
}

TEST(MakePictureBaseName, NumberIsReadFromTheDigitsBetweenStemAndHyphen) {
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  };
  // The search tests "day-", then "day1-", "day2-" and so on as prefixes. A gap is therefore
  // filled (1 and 3 taken give 2), nothing needs to follow the hyphen, and a number too large for
  // an integer does no harm because names are never parsed. In the last case "day-" itself is
  // free, so the taken "day1-" is not even looked at.
  const Case cases[] = {
      {{"day-1.jpg", "day1-1.jpg", "day3-1.jpg"}, "day2"},
      {{"day-1.jpg", "day01-1.jpg"}, "day1"},  // a leading zero is another number's text
      {{"day-1.jpg", "day1x-1.jpg", "day1"}, "day1"},
      {{"day-1.jpg", "day1-", "day2-x"}, "day3"},
      {{"day-1.jpg", "day99999999999999999999999-1.jpg"}, "day1"},
      {{"day-1.jpg", "day10-1.jpg", "day1-1.jpg", "day2-1.jpg", "day3-1.jpg", "day4-1.jpg",
        "day5-1.jpg", "day6-1.jpg", "day7-1.jpg", "day8-1.jpg", "day9-1.jpg"},
       "day11"},
      {{"dayx-1.jpg", "day1-1.jpg"}, "day"},
  };
  for (const Case& c : cases) {
    // Each case needs an empty folder, as names left by the case before would take numbers too.
    TempDir dir;
    makeDirs("out/2008/04");
    for (const std::string& name : c.names) {
      writeFile("out/2008/04/" + name, "x");
    }
    EXPECT_EQ(makePictureBaseName("Day", "2008/04/25 13:05", kOut), c.expected)
        << c.names.size() << " names, the second " << c.names[1];
  }
}

// One export serves all calls within a test, so what an earlier call learned about an entry folder
// is still in force for a later one. Tests that need a fresh view build an export of their own.
class ExportEntryPictures : public ::testing::Test {
 protected:
  // The members are constructed before this body runs, so the temporary directory is there when
  // the two folders are made.
  ExportEntryPictures() {
    makeDirs("in");
    makeDirs("out");
  }

  // The base name is handed over as it is, without asking makePictureBaseName. A base already in
  // use in the folder is thus possible here, and the export has to resolve clashes name by name.
  EntryPictures exportPictures(const std::string& imageList, const std::string& date,
                               const std::string& base = "my-day", int size = kDefaultThumbSize) {
    DiaryEntry entry;
    entry.date = date;
    entry.imageList = imageList;
    return pictureExport.exportEntryPictures(entry, base, {"in/", kOut, size});
  }

  // Declared first, so that it is destroyed last, after the export that works with files inside
  // it.
  TempDir dir;
  ScriptedConsole console;
  FakeImageLibrary images;
  // Has to follow the console and the image library, which it is given by reference. Without a
  // thread count it makes each thumbnail before the next picture, so these tests can read the
  // transcript and the thumbnails without calling finish().
  PictureExport pictureExport{console, images};
};

TEST_F(ExportEntryPictures, CopiesAndThumbnailsPresentPicturesByPosition) {
  writeFile("in/b.png", "png bytes");
  writeFile("in/c.gif", "gif bytes");
  writeFile("in/d.jpg", "jpeg bytes");
  // Sizes are set under the path of the copy, not of the source, because the thumbnail is made
  // from the copy.
  images.setSize(printedPaths("out/2008/04/my-day-2.png"), {640, 480});
  images.setSize(printedPaths("out/2008/04/my-day-3.gif"), {480, 640});
  images.setSize(printedPaths("out/2008/04/my-day-4.jpg"), {1000, 333});

  const EntryPictures pictures = exportPictures(
      "http://h/a.jpg,http://h/b.png,http://h/c.gif,http://h/d.jpg", "2008/04/25 13:05");

  EXPECT_EQ(pictures.folder, "2008/04");
  // The missing picture uses up position 1, so the first copy is number 2. This keeps
  // exportedNames in step with the items of the list.
  EXPECT_THAT(pictures.exportedNames,
              ElementsAre("404", "my-day-2.png", "my-day-3.gif", "my-day-4.jpg"));
  EXPECT_EQ(console.transcript(), "Error (404) on: in/a.jpg\r\n");
  EXPECT_EQ(readFile("out/2008/04/my-day-2.png"), "png bytes");
  EXPECT_EQ(readFile("out/2008/04/my-day-3.gif"), "gif bytes");
  EXPECT_EQ(readFile("out/2008/04/my-day-4.jpg"), "jpeg bytes");
  const std::string month = printedPaths("out/2008/04/");
  // The longer side becomes 80 and the other follows in proportion, cut down to a whole number:
  // 333 * 80 / 1000 = 26.64 gives 26.
  EXPECT_THAT(images.thumbnails(),
              ElementsAre(Thumbnail{month + "my-day-2.png", month + "t-my-day-2.jpg", {80, 60}},
                          Thumbnail{month + "my-day-3.gif", month + "t-my-day-3.jpg", {60, 80}},
                          Thumbnail{month + "my-day-4.jpg", month + "t-my-day-4.jpg", {80, 26}}));
  EXPECT_EQ(readFile("in/b.png"), "png bytes");  // the source stays
}

TEST_F(ExportEntryPictures, ListWithoutAPointDoesNothing) {
  // Without a point anywhere in the list the export returns before it splits it, so even the item
  // "abc" gives no "404" and no line. The folder text is set before that return and is therefore
  // still filled in.
  for (const std::string list : {"", "http://h/abc", ",,"}) {
    const EntryPictures pictures = exportPictures(list, "2008/04/25 13:05");
    EXPECT_THAT(pictures.exportedNames, IsEmpty()) << list;
    EXPECT_EQ(pictures.folder, "2008/04");
  }
  EXPECT_EQ(console.transcript(), "");
  EXPECT_FALSE(fileExists("out/2008"));
}

TEST_F(ExportEntryPictures, OnlyMissingPicturesCreateNoFolder) {
  const EntryPictures pictures = exportPictures("http://h/a.jpg", "2008/04/25 13:05");
  EXPECT_THAT(pictures.exportedNames, ElementsAre("404"));
  // Folders are made only when a name is about to be claimed, which needs a source that could be
  // opened.
  EXPECT_FALSE(fileExists("out/2008"));
}

TEST_F(ExportEntryPictures, ExtensionIsTheSecondPointPiece) {
  writeFile("in/photo.final.jpg", "picture");
  writeFile("in/noext", "picture");
  writeFile("in/x.GIF", "picture");
  writeFile("in/y.gif.png", "picture");
  // Every copy needs a size, or its thumbnail would fail and be absent from the targets compared
  // below.
  for (const char* copy : {"my-day-1.final", "my-day-2.", "my-day-3.GIF", "my-day-4.gif"}) {
    images.setSize(printedPaths("out/2008/04/") + copy, {10, 10});
  }
  const EntryPictures pictures = exportPictures(
      "http://h/photo.final.jpg,http://h/noext,http://h/x.GIF,http://h/y.gif.png", "2008/04/25");
  // "photo.final.jpg" gives "final" and "y.gif.png" gives "gif". A name without a point has an
  // empty second piece, but the point before the extension is still written, hence "my-day-2.".
  EXPECT_THAT(pictures.exportedNames,
              ElementsAre("my-day-1.final", "my-day-2.", "my-day-3.GIF", "my-day-4.gif"));
  // Only ".gif" and ".png" become ".jpg" in the thumbnail's name, case-sensitively.
  EXPECT_THAT(thumbnailTargets(images), ElementsAre(printedPaths("out/2008/04/t-my-day-1.final"),
                                                    printedPaths("out/2008/04/t-my-day-2."),
                                                    printedPaths("out/2008/04/t-my-day-3.GIF"),
                                                    printedPaths("out/2008/04/t-my-day-4.jpg")));
}

TEST_F(ExportEntryPictures, NewNameSkipsEverythingAlreadyThere) {
  writeFile("in/a.jpg", "picture");
  makeDirs("out/2008/04/my-day-1-2.jpg");  // a folder takes the name too
  writeFile("out/2008/04/my-day-1.jpg", "old");
  writeFile("out/2008/04/.hidden", "x");
  // The plain name is tried first and the suffix then starts at 2: my-day-1.jpg is a file,
  // my-day-1-2.jpg a folder, so the third attempt is the first free one.
  const EntryPictures pictures = exportPictures("http://h/a.jpg", "2008/04/25 13:05");
  EXPECT_THAT(pictures.exportedNames, ElementsAre("my-day-1-3.jpg"));
  EXPECT_EQ(readFile("out/2008/04/my-day-1.jpg"), "old");
  EXPECT_EQ(readFile("out/2008/04/my-day-1-3.jpg"), "picture");
}

TEST_F(ExportEntryPictures, ThumbnailNeverOverwritesAnotherCopy) {
  writeFile("in/a.png", "png bytes");
  // An earlier entry titled "T X" holds the copy that the thumbnail of "x-1.png" would be.
  makeDirs("out/2008/04");
  writeFile("out/2008/04/t-x-1.jpg", "copy of another entry");
  images.setSize(printedPaths("out/2008/04/x-1-2.png"), {10, 10});
  // The name x-1.png is free, but it is passed over because its thumbnail would be t-x-1.jpg. The
  // next attempt, x-1-2.png, is free together with t-x-1-2.jpg.
  const EntryPictures pictures = exportPictures("http://h/a.png", "2008/04/25", "x");
  EXPECT_THAT(pictures.exportedNames, ElementsAre("x-1-2.png"));
  EXPECT_THAT(thumbnailTargets(images), ElementsAre(printedPaths("out/2008/04/t-x-1-2.jpg")));
  EXPECT_EQ(readFile("out/2008/04/t-x-1.jpg"), "copy of another entry");
}

TEST_F(ExportEntryPictures, UnsafeOrHiddenNamesAreMissingPictures) {
  writeHiddenFile("in/.hidden.jpg", "picture");
  writeFile("in/a.jpg", "picture");
  makeDirs("in/folder.jpg");
  writeFile("secret.jpg", "picture");
  // The first four are refused by their text alone, the backslash on every platform, and no file
  // is opened for them. The others get as far as opening. The last one holds a null byte: a path
  // cut there would find the existing a.jpg, so its length of 7 is given explicitly.
  std::vector<std::string> names = {
      "", ".", "..", "..\\secret.jpg", ".hidden.jpg", "folder.jpg", std::string("a.jpg\0x", 7)};
  if (kNamesAreExact) {
    names.push_back("a.jpg ");  // Windows drops the blank and finds a.jpg
  }
  std::string list;
  std::string expected;
  for (const std::string& name : names) {
    list += "http://h/" + name + ",";
    expected += "Error (404) on: in/" + name + "\r\n";
  }
  // The name is the address's fourth piece between "/", and "http://h" has none.
  list += "http://h";
  expected += "Error (404) on: in/\r\n";
  const EntryPictures pictures = exportPictures(list, "2008/04/25 13:05");
  // One more than the names, for the item without a fourth piece that ends the list.
  EXPECT_EQ(pictures.exportedNames, std::vector<std::string>(names.size() + 1, "404"));
  EXPECT_EQ(console.transcript(), expected);
  EXPECT_FALSE(fileExists("out/2008"));
}

// The quoted list counts as one item, and the plain split then yields the text up to the comma,
// opening quote included. The quote ends up in the first piece between slashes, so the fourth is
// still a.jpg, and b.jpg is never visited. The second call uses another month, so its names start
// without clashes.
TEST_F(ExportEntryPictures, ItemsAreCountedWithQuotesButTakenFromTheCommaSplit) {
  writeFile("in/a.jpg", "picture");
  writeFile("in/b.jpg", "picture");
  // One quoted item holding a comma: a single position, taken as the text before the comma.
  EXPECT_THAT(exportPictures("\"http://h/a.jpg,http://h/b.jpg\"", "2008/04/25").exportedNames,
              ElementsAre("my-day-1.jpg"));
  // A blank before the address is harmless; one after the name is part of the name.
  EXPECT_THAT(exportPictures(" http://h/b.jpg, http://h/a.jpg", "2008/05/25").exportedNames,
              ElementsAre("my-day-1.jpg", "my-day-2.jpg"));
}

TEST_F(ExportEntryPictures, UnreadablePictureIsCopiedAndTheRunGoesOn) {
  writeFile("in/a.jpg", "not a picture");
  writeFile("in/b.jpg", "jpeg bytes");
  // Only the second copy gets a size; the first one is the picture the library cannot read.
  images.setSize(printedPaths("out/2008/04/my-day-2.jpg"), {20, 10});
  const EntryPictures pictures = exportPictures("http://h/a.jpg,http://h/b.jpg", "2008/04/25");
  // A failed thumbnail does not turn the picture into a "404": the copy stands and its name goes
  // to the markup.
  EXPECT_THAT(pictures.exportedNames, ElementsAre("my-day-1.jpg", "my-day-2.jpg"));
  EXPECT_EQ(console.transcript(),
            printedPaths("Error: Could not generate thumb for out/2008/04/my-day-1.jpg\r\n"));
  EXPECT_EQ(readFile("out/2008/04/my-day-1.jpg"), "not a picture");
  EXPECT_THAT(thumbnailTargets(images), ElementsAre(printedPaths("out/2008/04/t-my-day-2.jpg")));
  // The thumbnail's file is created as soon as its name is claimed, before the picture is decoded,
  // so after a failure it has to be gone again.
  EXPECT_FALSE(fileExists("out/2008/04/t-my-day-1.jpg"));
  // A picture smaller than the thumbnail size is enlarged: 20x10 becomes 80x40.
  EXPECT_EQ(readFile("out/2008/04/t-my-day-2.jpg"),
            printedPaths("thumbnail 80x40 of out/2008/04/my-day-2.jpg\r\n"));
}

TEST_F(ExportEntryPictures, NameTooLongForTheFileSystemIsAMissingPicture) {
  // The new name is "my-day-1." and the extension; its thumbnail's name is two bytes longer.
  struct Case {
    std::size_t extensionLength;
    bool taken;  // "my-day-1." + extension is taken, so "-2" comes before the extension
    bool copied;
  };
  // "my-day-1." is 9 bytes, so an extension of 244 makes 253 and its thumbnail 255, the limit.
  // With 246 the copy alone would still fit, but the thumbnail would not. When the name is taken,
  // "my-day-1-2." is 11 bytes: 243 makes 254 and a thumbnail of 256, while 242 just fits.
  const Case cases[] = {
      {244, false, true},   // name 253, thumbnail 255
      {245, false, false},  // thumbnail 256
      {246, false, false},  // name 255, thumbnail 257
      {247, false, false},  // name 256
      {243, true, false},   // taken: "-2" makes the name 254
      {242, true, true},
  };
  for (const Case& c : cases) {
    TempDir fresh;
    makeDirs("in");
    makeDirs("out/2008/04");
    const std::string fileName = "a." + std::string(c.extensionLength, 'e');
    writeFile("in/" + fileName, "picture");
    if (c.taken) {
      writeFile("out/2008/04/my-day-1." + std::string(c.extensionLength, 'e'), "other");
    }
    ScriptedConsole freshConsole;
    // An export keeps what it has read of an entry folder, so reusing one would carry the names of
    // the last case into the new directory.
    PictureExport freshExport(freshConsole, images);
    DiaryEntry entry;
    entry.date = "2008/04/25";
    // The second picture shows that a name too long costs only its own item: b.jpg still gets
    // position 2.
    entry.imageList = "http://h/" + fileName + ",http://h/b.jpg";
    writeFile("in/b.jpg", "picture");
    const EntryPictures pictures =
        freshExport.exportEntryPictures(entry, "my-day", {"in/", kOut, 80});
    const std::string expectedName =
        std::string("my-day-1") + (c.taken ? "-2." : ".") + std::string(c.extensionLength, 'e');
    const std::string what = std::to_string(c.extensionLength) + (c.taken ? " taken" : "");
    EXPECT_THAT(pictures.exportedNames,
                ElementsAre(c.copied ? expectedName : "404", "my-day-2.jpg"))
        << what;
    // The transcript is searched, not compared whole, because these copies have no size set and
    // each one made adds a line about its thumbnail.
    EXPECT_EQ(containsText(freshConsole.transcript(), "Error (404) on: in/" + fileName + "\r\n"),
              !c.copied)
        << what;
    EXPECT_EQ(fileExists("out/2008/04/" + expectedName), c.copied) << what;
  }
}

TEST_F(ExportEntryPictures, SourceThatCannotBeOpenedIsAMissingPicture) {
  if (!makeUnreadableFile("in/locked.jpg")) {
    GTEST_SKIP() << "no file here that stays unreadable";
  }
  writeFile("in/b.jpg", "picture");
  images.setSize(printedPaths("out/2008/04/my-day-2.jpg"), {8, 6});
  const EntryPictures pictures =
      exportPictures("http://h/locked.jpg,http://h/b.jpg", "2008/04/25 13:05");
  EXPECT_THAT(pictures.exportedNames, ElementsAre("404", "my-day-2.jpg"));
  EXPECT_EQ(console.transcript(), "Error (404) on: in/locked.jpg\r\n");
  // The source is opened before a name is chosen, so a picture that fails to open leaves no empty
  // copy behind.
  EXPECT_FALSE(fileExists("out/2008/04/my-day-1.jpg"));
  EXPECT_EQ(readFile("out/2008/04/my-day-2.jpg"), "picture");
}

TEST_F(ExportEntryPictures, NamesTakenByAnotherWriterMeanwhileAreSkipped) {
  writeFile("in/a.jpg", "picture");
  makeDirs("out/2008/04");
  // Sizes are set for the three copies that are kept; the names in between are lost to the other
  // writer.
  for (const char* copy : {"first-1.jpg", "my-day-1-3.jpg", "my-day-1-4.jpg"}) {
    images.setSize(printedPaths("out/2008/04/") + copy, {8, 6});
  }
  // The first entry reads the folder; then another process writes names the next entry
  // would choose: a copy's, and the thumbnail's of the name after it.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008/04/25", "first").exportedNames,
              ElementsAre("first-1.jpg"));
  writeFile("out/2008/04/my-day-1.jpg", "other copy");
  writeFile("out/2008/04/t-my-day-1-2.jpg", "other thumbnail");
  // Answered from what the first entry read, so my-day-1.jpg, already on the disk, does not make
  // the base "my-day1".
  EXPECT_EQ(pictureExport.makePictureBaseName("My Day", "2008/04/25", kOut), "my-day");
  // Creating my-day-1.jpg fails and the name is noted as taken. my-day-1-2.jpg is created, but its
  // thumbnail's name is not to be had, so the copy is discarded and that name noted too. The third
  // attempt gets both files.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008/04/25").exportedNames,
              ElementsAre("my-day-1-3.jpg"));
  EXPECT_EQ(readFile("out/2008/04/my-day-1.jpg"), "other copy");
  EXPECT_EQ(readFile("out/2008/04/t-my-day-1-2.jpg"), "other thumbnail");
  EXPECT_FALSE(fileExists("out/2008/04/my-day-1-2.jpg"));  // given back when its thumbnail's
                                                           // name turned out taken
  EXPECT_EQ(readFile("out/2008/04/my-day-1-3.jpg"), "picture");
  EXPECT_THAT(thumbnailTargets(images), ElementsAre(printedPaths("out/2008/04/t-first-1.jpg"),
                                                    printedPaths("out/2008/04/t-my-day-1-3.jpg")));
  // The run now knows both names.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008/04/25").exportedNames,
              ElementsAre("my-day-1-4.jpg"));
}

TEST_F(ExportEntryPictures, FolderThatAppearedMeanwhileIsUsed) {
  writeFile("in/a.jpg", "picture");
  // The folder is read while it does not exist; another process then makes it.
  EXPECT_EQ(pictureExport.makePictureBaseName("My Day", "2008/04/25", kOut), "my-day");
  makeDirs("out/2008/04");
  // The export still believes the folder has to be made. Making it must accept one that is already
  // there, or this picture would end the run.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008/04/25").exportedNames,
              ElementsAre("my-day-1.jpg"));
  EXPECT_EQ(readFile("out/2008/04/my-day-1.jpg"), "picture");
}

TEST_F(ExportEntryPictures, ExistingFoldersAreUsedAndFolderFailuresThrow) {
  writeFile("in/a.jpg", "picture");
  makeDirs("out/2008/04");
  writeFile("out/2008/04/keep.txt", "x");
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008/04/25").exportedNames,
              ElementsAre("my-day-1.jpg"));
  EXPECT_EQ(readFile("out/2008/04/keep.txt"), "x");

  writeFile("out/2009", "a plain file where the year folder belongs");
  // The month folder cannot be made beneath a plain file. Unlike a missing picture this ends the
  // run, since no later picture of the month could be stored either.
  EXPECT_THROW(exportPictures("http://h/a.jpg", "2009/01/01"), RunFailure);
  // The third character of the year is a null byte. A path cut there would lead to a folder "20"
  // instead of the one asked for, so the export has to fail.
  EXPECT_THROW(exportPictures("http://h/a.jpg", std::string("20\0"
                                                            "9/01/01",
                                                            10)),
               RunFailure);
}

TEST_F(ExportEntryPictures, DateCannotLeadOutOfTheImageFolder) {
  // The picture has to exist: a missing one is answered with "404" before the folder is checked,
  // and nothing would be thrown.
  writeFile("in/a.jpg", "picture");
  // The year is characters 1 to 4 and the month 6 and 7. "../../x" therefore gives "../." and
  // "/x", and "./../x" gives "./.." and "x", so ".." has to be found between separators and not
  // only as a whole year or month.
  for (const std::string date : {"../../x", "..", "2008/..", "./../x"}) {
    EXPECT_THROW(exportPictures("http://h/a.jpg", date), RunFailure) << date;
    // Here the same dates do not throw: the plain stem comes back without a look into the folder.
    EXPECT_EQ(makePictureBaseName("My Day", date, kOut), "my-day") << date;
  }
  EXPECT_FALSE(fileExists("x"));
  EXPECT_FALSE(fileExists("out/x"));
  // Odd but harmless dates still give folders inside the image folder.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "..ab/cd").exportedNames,
              ElementsAre("my-day-1.jpg"));
  EXPECT_TRUE(fileExists("out/..ab/cd/my-day-1.jpg"));
  // The date ends before the month, which is then empty, so the year folder itself takes the
  // picture.
  EXPECT_THAT(exportPictures("http://h/a.jpg", "2008").exportedNames, ElementsAre("my-day-1.jpg"));
  EXPECT_TRUE(fileExists("out/2008/my-day-1.jpg"));
}

// A name choice that depends on a thumbnail still being made waits for it, so that names are
// the same with any number of threads.
class ExportWithThreads : public ::testing::TestWithParam<int> {};

// The first picture's thumbnail, t-x-1.jpg, has a name that both later choices depend on. Each
// choice has to wait for the outcome, because the name is taken if the thumbnail is written and
// free again if it fails.
TEST_P(ExportWithThreads, NamesThatDependOnPendingThumbnailsWaitForThem) {
  for (const bool readable : {true, false}) {
    TempDir dir;
    makeDirs("in");
    makeDirs("out");
    writeFile("in/a.png", "picture");
    ScriptedConsole console;
    FakeImageLibrary images;
    // Without a size the thumbnail fails, which is the second round of the loop.
    if (readable) {
      images.setSize(printedPaths("out/2008/04/x-1.png"), {40, 30});
    }
    PictureExport pictureExport(console, images, GetParam());
    DiaryEntry entry;
    entry.date = "2008/04/25";
    entry.imageList = "http://h/a.png";
    EXPECT_THAT(pictureExport.exportEntryPictures(entry, "x", {"in/", kOut, 80}).exportedNames,
                ElementsAre("x-1.png"));
    // "T X" gives the stem "t-x", taken by the thumbnail "t-x-1.jpg" once it is written.
    const std::string base = pictureExport.makePictureBaseName("T X", entry.date, kOut);
    // A written t-x-1.jpg begins with "t-x-", so the base moves on to "t-x1"; after a failure
    // nothing begins that way and the stem stays as it is.
    EXPECT_EQ(base, readable ? "t-x1" : "t-x") << GetParam() << " threads";
    // The copy name "t-x-1.jpg" itself is taken exactly when the thumbnail was written.
    writeFile("in/b.jpg", "picture");
    entry.imageList = "http://h/b.jpg";
    EXPECT_THAT(pictureExport.exportEntryPictures(entry, "t-x", {"in/", kOut, 80}).exportedNames,
                ElementsAre(readable ? "t-x-1-2.jpg" : "t-x-1.jpg"));
    // Printed through the export's own console, which holds the line back until the notices of
    // earlier thumbnails are out; printed to the scripted console directly, it could overtake
    // them.
    pictureExport.console().printLine("end");
    // The transcript and the counts are complete only after this, as workers may still be busy
    // until then.
    pictureExport.finish();
    // The second copy has no size in either round, so its notice always appears, and "end" has to
    // follow it whatever the number of threads.
    EXPECT_EQ(console.transcript(),
              printedPaths(std::string(readable ? ""
                                                : "Error: Could not generate thumb for "
                                                  "out/2008/04/x-1.png\r\n") +
                           "Error: Could not generate thumb for out/2008/04/" +
                           (readable ? "t-x-1-2.jpg" : "t-x-1.jpg") + "\r\nend\r\n"));
  }
}

// One thread makes each thumbnail at once and so sets the names and the order of lines that 2 and
// 8 threads have to reproduce.
INSTANTIATE_TEST_SUITE_P(Threads, ExportWithThreads, ::testing::Values(1, 2, 8));

}  // namespace

}  // namespace jotfeed
