// What file_system.h promises on every system. Hidden names, links, case and separators are
// each system's own: posix_file_system_test.cpp and windows_file_system_test.cpp.
#include "platform/file_system.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "platform/run_files.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// Checks the file functions against real files in a temporary folder, from plain questions about
// paths up to removing what a cancelled run made. Tests set the scene through support helpers, act
// through the functions under test, and read the result back by path. Relative paths are meant to
// land in the TempDir, so it has to exist before the first file is written. The record of files
// and folders a run made belongs to the process and outlives a single test, so the tests of
// removal empty it first. This constant is 8 bytes of an existing name, byte 0 and 4 more; cut at
// the 0 it would wrongly be found.
const std::string kWithNul("file.txt\0.txt", 13);

// A folder of a plain file, a folder and a file inside it.
class FileSystemTest : public ::testing::Test {
 protected:
  // The folders are made before inner.txt, which needs its parent. The listing and identity tests
  // count on exactly this content: two entries at the top, and two in "folder".
  FileSystemTest() {
    writeFile("file.txt", "x");
    makeDirs("folder/sub");
    writeFile("folder/inner.txt", "x");
  }

  // As a member it is set up before the constructor's body runs, so the files written there
  // already go into it.
  TempDir dir_;
};

// Reads to the end in steps of at most `chunk` bytes, which must be above 0: with no room in the
// buffer the first read could only return 0, and the result would be empty.
std::string readAll(InputFile& file, std::size_t chunk) {
  std::string bytes;
  std::string buffer(chunk, '\0');
  for (std::size_t got = file.read(buffer.data(), chunk); got > 0;
       got = file.read(buffer.data(), chunk)) {
    // Only the first `got` bytes are new; after a short read the rest of the buffer still holds
    // bytes of the read before. Ten bytes in chunks of 4 can come as 4, 4 and 2.
    bytes.append(buffer, 0, got);
  }
  return bytes;
}

TEST_F(FileSystemTest, PlainFileIsARegularFile) {
  struct Case {
    std::string path;
    bool plain;
  };
  // The relative and the absolute spelling of file.txt must both be found. A separator after a
  // file's name asks for a folder, so "file.txt/" is no plain file.
  const Case cases[] = {
      {"file.txt", true}, {"folder/inner.txt", true}, {dir_.path() + "/file.txt", true},
      {"folder", false},  {"folder/sub", false},      {"missing", false},
      {"", false},        {"file.txt/", false},       {kWithNul, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPlainFile(c.path), c.plain) << "path \"" << c.path << '"';
  }
}

TEST_F(FileSystemTest, DirectoryIsAFolder) {
  for (const std::string path : {"folder", "folder/", "folder/sub"}) {
    EXPECT_TRUE(isDirectory(path)) << path;
  }
  EXPECT_TRUE(isDirectory(dir_.path()));
  // The last path needs its length given: 7 bytes, "folder" and a byte 0. Without the length the
  // string would end at the 0 and name the folder that exists.
  for (const std::string& path : {std::string("file.txt"), std::string("missing"), std::string(),
                                  std::string("folder\0", 7)}) {
    EXPECT_FALSE(isDirectory(path)) << path;
  }
}

TEST(HasPlainFileEndingWith, MatchesPlainFilesDirectlyInTheFolderInAnyCase) {
  TempDir dir;
  makeDirs("pics/deeper");
  // A folder whose name ends like a picture's, so that a match by name alone would wrongly answer
  // true for ".png".
  makeDirs("pics/folder.png");
  writeFile("pics/IMG_0001.JPG", "x");
  writeFile("pics/deeper/inside.bmp", "x");
  writeFile("pics/photo.jpg.txt", "x");
  struct Case {
    std::string dir, suffix;
    bool found;
  };
  // ".jpg" has to match IMG_0001.JPG, and the folder may come with or without its separator.
  // ".bmp" exists only one level deeper, which must not count. The empty folder name means the
  // working folder, which at this point holds only "pics".
  const Case cases[] = {
      {"pics/", ".jpg", true},
      {"pics", ".JpG", true},
      {"pics/", ".txt", true},
      {"pics/", ".gif", false},
      {"pics/", ".png", false},
      {"pics/", ".bmp", false},
      {"missing/", ".jpg", false},
      {"", ".jpg", false},
      {std::string("pics/\0", 6), ".jpg", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasPlainFileEndingWith(c.dir, c.suffix), c.found)
        << "\"" << c.dir << "\" \"" << c.suffix << '"';
  }
  writeFile("top.GIF", "x");
  EXPECT_TRUE(hasPlainFileEndingWith("", ".gif"));
}

TEST_F(FileSystemTest, ListFolderNamesEverythingButDotAndDotDot) {
  std::vector<std::pair<std::string, bool>> listed;
  for (const FolderItem& item : listFolder(dir_.path() + "/")) {
    listed.emplace_back(item.name, item.isPlainFile);
  }
  // listFolder promises no order, so the names are sorted before they are compared.
  std::sort(listed.begin(), listed.end());
  const std::vector<std::pair<std::string, bool>> expected = {{"file.txt", true},
                                                              {"folder", false}};
  EXPECT_EQ(listed, expected);

  std::vector<std::string> inner;
  // Given without the separator at its end, which must list the same folder. The folder "sub" is
  // named but not entered.
  for (const FolderItem& item : listFolder("folder")) {
    inner.push_back(item.name);
  }
  std::sort(inner.begin(), inner.end());
  EXPECT_EQ(inner, (std::vector<std::string>{"inner.txt", "sub"}));
  EXPECT_EQ(listFolder("").size(), expected.size());  // the working folder
  EXPECT_TRUE(listFolder("missing/").empty());
  EXPECT_TRUE(listFolder("file.txt").empty());
  EXPECT_TRUE(listFolder(std::string("folder\0", 7)).empty());
}

// Two paths name the same file when they lead to the same file, however they are spelt; a file
// opened or made tells the identity of the path it was opened or made by.
TEST_F(FileSystemTest, IdentityTellsFilesApartWhateverThePathsSpelling) {
  FileIdentities identities;
  const std::optional<FileIdentity> file = identities.of("file.txt");
  ASSERT_TRUE(file.has_value());
  // The second spelling goes down two folders and up two again, so it ends at the same file.
  for (const std::string& same :
       {dir_.path() + "/file.txt", std::string("folder/sub/../../file.txt")}) {
    EXPECT_EQ(identities.of(same), file) << same;
  }
  EXPECT_NE(identities.of("folder/inner.txt"), file);
  // An inequality also holds when one side is nullopt, so it is checked on its own that a folder
  // has an identity.
  EXPECT_TRUE(identities.of("folder").has_value());
  EXPECT_NE(identities.of("folder"), identities.of("folder/sub"));
  for (const std::string& nothing :
       {std::string("missing"), std::string("missing/file.txt"), std::string(), kWithNul}) {
    EXPECT_FALSE(identities.of(nothing).has_value()) << nothing;
  }
  // The temporary InputFile stays open until the whole statement ends, so of() asks about an open
  // file.
  EXPECT_EQ(identities.of(InputFile("file.txt")), file);
  EXPECT_EQ(identities.of(InputFile("folder/inner.txt")), identities.of("folder/inner.txt"));

  std::optional<NewFile> made = NewFile::create("folder/sub/new.txt");
  ASSERT_TRUE(made.has_value());
  // The file is still open for writing here, so its handle and its path are asked about at the
  // same time.
  EXPECT_EQ(identities.of(*made), identities.of("folder/sub/new.txt"));
  EXPECT_NE(identities.of(*made), file);
  // A second set of answers, kept apart, gives the same identities.
  EXPECT_EQ(FileIdentities().of("folder/sub/new.txt"), identities.of(*made));
}

TEST(MakeFolderUnlessThere, UsesAFolderAlreadyThereAndFailsOnAnythingElse) {
  TempDir dir;
  writeFile("file", "x");
  makeDirs("folder");
  makeFolderUnlessThere("new");
  EXPECT_TRUE(isDirectory("new"));
  // The second call finds the folder the first one made and must return quietly.
  makeFolderUnlessThere("new");
  makeFolderUnlessThere("folder");
  // A file in the folder's place, a file as the parent, a missing parent and an empty path all
  // fail. "missing/inner" shows that only the last folder of a path is made, never its parents.
  for (const std::string& path : {std::string("file"), std::string("file/inner"),
                                  std::string("missing/inner"), std::string()}) {
    EXPECT_THROW(makeFolderUnlessThere(path), RunFailure) << path;
  }
  EXPECT_THROW(makeFolderUnlessThere(std::string("new2\0", 5)), RunFailure);
  EXPECT_FALSE(fileExists("new2"));
  EXPECT_EQ(readFile("file"), "x");
}

TEST(NewFile, IsCreatedOnlyWhereNothingOfItsNameIs) {
  TempDir dir;
  writeFile("file", "old");
  makeDirs("folder");
  // A name already taken is an expected outcome and gives nullopt; exceptions are kept for other
  // failures.
  for (const std::string path : {"file", "folder"}) {
    EXPECT_FALSE(NewFile::create(path).has_value()) << path;
  }
  EXPECT_EQ(readFile("file"), "old");

  std::optional<NewFile> file = NewFile::create("new.bin");
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(NewFile::create("new.bin").has_value());  // a second writer finds it taken
  // The bytes repeat every 256 positions and take on every byte value, since 7 is odd. The second
  // write starts at 70000, where the pattern stands at 16 and not at 0, so a part that is lost or
  // written over the start shows up in the comparison.
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7);
  }
  file->write(bytes.substr(0, 70000));
  file->write(bytes.substr(70000));
  file->close();
  EXPECT_EQ(readFile("new.bin"), bytes);
}

TEST(NewFile, FailsByShapeAndDiscardRemovesOnlyItsOwnFile) {
  TempDir dir;
  writeFile("file", "x");
  // Here the name is not taken but cannot be created, so create throws where it would give nullopt
  // for a taken name. The third path is "new", byte 0 and "x"; the check after the loop shows that
  // no "new" was made from it.
  for (const std::string& path : {std::string("missing/new"), std::string("file/new"),
                                  std::string("new\0x", 5), std::string()}) {
    EXPECT_THROW(NewFile::create(path), RunFailure) << path;
  }
  EXPECT_FALSE(fileExists("new"));

  std::optional<NewFile> file = NewFile::create("claimed");
  ASSERT_TRUE(file.has_value());
  file->write("partial");
  file->discard();
  EXPECT_FALSE(fileExists("claimed"));
  EXPECT_EQ(readFile("file"), "x");

  // A file that is neither closed nor discarded keeps what was written to it.
  {
    // Leaving the block runs the destructor without close(): the bytes stay on disk, but the file
    // still counts as unfinished, and a later removeUnfinishedFiles() may remove it.
    std::optional<NewFile> kept = NewFile::create("kept");
    kept->write("bytes");
  }
  EXPECT_EQ(readFile("kept"), "bytes");
}

// Another thread may have the file open, to read it or to ask which file it is, just when it
// is discarded: it goes all the same, once that thread has let go of it.
TEST(NewFile, DiscardRemovesItWhileItIsOpenElsewhere) {
  TempDir dir;
  std::optional<NewFile> file = NewFile::create("pending.jpg");
  ASSERT_TRUE(file.has_value());
  file->write("partial");
  {
    std::optional<InputFile> reading = InputFile::openIfReadable("pending.jpg");
    ASSERT_TRUE(reading.has_value());
    FileIdentities identities;
    EXPECT_TRUE(identities.of(*reading).has_value());
    // Discarded while `reading` still has it open. The file is looked for only after the block has
    // closed that handle, since on some systems the name goes only with the last one.
    file->discard();
  }
  EXPECT_FALSE(fileExists("pending.jpg"));
  // create gives nullopt for anything still under the name, so a value shows that the name is free
  // again.
  EXPECT_TRUE(NewFile::create("pending.jpg").has_value());
}

TEST(UnfinishedFiles, RemovesWhatWasCreatedAndNotFinishedAndNothingElse) {
  TempDir dir;
  removeUnfinishedFiles();  // what earlier tests left unfinished, before anything is here
  writeFile("theirs.jpg", "another writer's");
  std::optional<NewFile> finished = NewFile::create("finished.jpg");
  finished->write("whole");
  finished->close();
  {
    // Destroyed at the end of the block without close(), this is the one file here that
    // removeUnfinishedFiles() has to remove.
    std::optional<NewFile> cutOff = NewFile::create("cut-off.jpg");
    cutOff->write("half");
  }
  std::optional<NewFile> failed = NewFile::create("failed.jpg");
  failed->discard();
  std::optional<NewFile> empty = NewFile::create("empty.jpg");
  empty->close();

  removeUnfinishedFiles();
  EXPECT_FALSE(fileExists("cut-off.jpg"));
  EXPECT_EQ(readFile("finished.jpg"), "whole");
  EXPECT_EQ(readFile("theirs.jpg"), "another writer's");
  EXPECT_TRUE(fileExists("empty.jpg"));  // closed whole, even with nothing in it

  // Removed once, a name is not removed again, nor is a finished file by a late discard.
  writeFile("cut-off.jpg", "taken since");
  // The name now belongs to a file the run did not make. It survives only if the first removal
  // also took the name off the record.
  removeUnfinishedFiles();
  finished->discard();
  EXPECT_EQ(readFile("cut-off.jpg"), "taken since");
  EXPECT_EQ(readFile("finished.jpg"), "whole");
}

void cancelRun() {
  RunFiles& run = RunFiles::ofProcess();
  // The hold is a named local so that it lasts until after cancel(); an unnamed one would be
  // released at the end of its own statement.
  const RunFiles::Hold held = run.hold();
  run.cancel();
}

TEST(RunFiles, CancelRemovesEverythingTheRunMadeAndNothingElse) {
  TempDir dir;
  cancelRun();  // what earlier tests made, before anything is here
  writeFile("theirs.jpg", "another writer's");
  writeFile("feed-1.xml", "an earlier run's feed");
  writeFile("feed-3.xml", "an earlier run's feed");
  makeDirs("2008/01");
  writeFile("2008/01/old.jpg", "an earlier run's");

  makeFolderUnlessThere("2008");     // there before: stays
  makeFolderUnlessThere("2008/02");  // made, left empty: goes
  makeFolderUnlessThere("2009");     // made, something else put into it: stays
  makeFolderUnlessThere("2009/05");
  writeFile("2009/bystander.txt", "not the run's");
  std::optional<NewFile> finished = NewFile::create("2008/02/finished.jpg");
  finished->write("whole");
  finished->close();
  // Still open when the run is cancelled, unlike finished.jpg, which is closed, and cut-off.jpg,
  // whose writer is already destroyed. All three must go.
  std::optional<NewFile> open = NewFile::create("2009/05/open.jpg");
  open->write("half");
  { NewFile::create("2009/05/cut-off.jpg")->write("half"); }
  std::optional<NewFile> empty = NewFile::create("2008/01/t-empty.jpg");
  // Opening it cuts the earlier feed to zero length, so cancelling removes the file and does not
  // bring the old text back. feed-3.xml is never opened and must stay.
  OutputFile replaced("feed-1.xml", OnCancel::Removed);
  replaced.write("new");
  replaced.close();
  OutputFile writing("feed-2.xml", OnCancel::Removed);
  writing.write(std::string(100000, 'x'));
  // Without a second argument OnCancel::Kept applies, so this report outlives the cancelled run.
  OutputFile report("failedimages.txt");
  report.write("a.jpg\r\n");
  report.close();

  // 2008/02 and 2009/05 are empty only once their files are gone, so files have to be removed
  // before folders. 2009 was also made by the run, but bystander.txt keeps it from being empty,
  // and it stays.
  cancelRun();
  for (const std::string path :
       {"2008/02/finished.jpg", "2009/05/open.jpg", "2009/05/cut-off.jpg", "2008/01/t-empty.jpg",
        "feed-1.xml", "feed-2.xml", "2008/02", "2009/05"}) {
    EXPECT_FALSE(fileExists(path)) << path;
  }
  EXPECT_EQ(readFile("theirs.jpg"), "another writer's");
  EXPECT_EQ(readFile("feed-3.xml"), "an earlier run's feed");
  EXPECT_EQ(readFile("2008/01/old.jpg"), "an earlier run's");
  EXPECT_EQ(readFile("2009/bystander.txt"), "not the run's");
  EXPECT_EQ(readFile("failedimages.txt"), "a.jpg\r\n");
  EXPECT_TRUE(isDirectory("2008"));

  // The run's writers still holding their files find them gone.
  EXPECT_THROW(open->write("more"), RunFailure);
  // write() may only have buffered its bytes, so close() must report that they can no longer reach
  // the file.
  EXPECT_THROW(writing.close(), RunFailure);
  // Discarding a file that the cancel already removed must pass without an exception.
  empty->discard();
  EXPECT_FALSE(fileExists("2008/01/t-empty.jpg"));
}

TEST(OutputFile, CountsEveryByteWritten) {
  TempDir dir;
  writeFile("feed.xml", std::string(1000, 'o'));
  OutputFile file("feed.xml");
  // The count starts at 0 although the file held 1000 bytes: it tells what this object wrote, not
  // what was there before.
  EXPECT_EQ(file.size(), 0u);
  std::string expected;
  // Small, large and empty pieces in turn. The size must run 7, 70007, 70007, 135543, 135551,
  // right after each write and before close() has flushed anything left over.
  const std::string pieces[] = {"<rss>\r\n", std::string(70000, 'a'), "", std::string(65536, 'b'),
                                "</rss>\r\n"};
  for (const std::string& piece : pieces) {
    file.write(piece);
    expected += piece;
    EXPECT_EQ(file.size(), expected.size());
  }
  file.close();
  EXPECT_EQ(readFile("feed.xml"), expected);
}

TEST(OutputFile, FailsWhereNoFileCanBeMade) {
  TempDir dir;
  makeDirs("folder");
  writeFile("file", "x");
  // A folder in the file's place, a file as the parent, a missing parent, a byte 0 in the name and
  // an empty path: each must throw from the constructor, before there is an object to write to.
  EXPECT_THROW(OutputFile("folder"), RunFailure);
  EXPECT_THROW(OutputFile("file/feed.xml"), RunFailure);
  EXPECT_THROW(OutputFile("missing/feed.xml"), RunFailure);
  EXPECT_THROW(OutputFile(std::string("feed.xml\0", 9)), RunFailure);
  EXPECT_THROW(OutputFile(""), RunFailure);
  EXPECT_FALSE(fileExists("feed.xml"));
}

TEST(InputFile, ReadsForwardAndFailsOnAFolder) {
  TempDir dir;
  writeFile("dump.txt", "0123456789");
  makeDirs("folder");
  InputFile file("dump.txt");
  EXPECT_EQ(readAll(file, 4), "0123456789");
  EXPECT_THROW(InputFile("missing.txt"), RunFailure);
  // A folder opens on some systems and not on others; it is never read.
  EXPECT_THROW(
      {
        InputFile folder("folder");
        char buffer[4];
        folder.read(buffer, sizeof buffer);
      },
      RunFailure);

  // What makes the constructor throw gives nullopt here, so a caller can try a path without
  // catching anything.
  for (const std::string& path : {std::string("missing.txt"), std::string("dump.txt\0", 9),
                                  std::string("missing/dump.txt"), std::string()}) {
    EXPECT_FALSE(InputFile::openIfReadable(path).has_value()) << path;
  }
  std::optional<InputFile> readable = InputFile::openIfReadable("dump.txt");
  ASSERT_TRUE(readable.has_value());
  // The size is known from opening, before the first read.
  EXPECT_EQ(readable->size(), 10u);
  char buffer[4];
  EXPECT_EQ(readable->read(buffer, sizeof buffer), 4u);
}

// A path with byte 0 would name another file to the system: it names nothing here, and nothing
// is made under the part before the 0.
TEST(FileSystem, PathsWithByteZeroNameNothing) {
  TempDir dir;
  writeFile("a.jpg", "x");
  makeDirs("pics");
  // Ten bytes: "a.jpg", byte 0 and ".txt". The part before the 0 exists, so a path cut there would
  // be found and the checks below would fail.
  const std::string withNul("a.jpg\0.txt", 10);
  EXPECT_FALSE(isPlainFile(withNul));
  EXPECT_FALSE(isDirectory(std::string("pics\0", 5)));
  EXPECT_FALSE(hasPlainFileEndingWith(std::string("pics\0", 5), ".jpg"));
  EXPECT_TRUE(listFolder(std::string("pics\0", 5)).empty());
  EXPECT_FALSE(FileIdentities().of(withNul).has_value());
  EXPECT_FALSE(InputFile::openIfReadable(withNul).has_value());
  EXPECT_THROW(makeFolderUnlessThere(std::string("new\0", 4)), RunFailure);
  EXPECT_THROW(OutputFile(std::string("out.xml\0", 8)), RunFailure);
  EXPECT_THROW(NewFile::create(std::string("new.jpg\0", 8)), RunFailure);
  // For the calls that create something, the exception is not enough: the shortened names must not
  // have appeared on disk either.
  EXPECT_FALSE(fileExists("new"));
  EXPECT_FALSE(fileExists("out.xml"));
  EXPECT_FALSE(fileExists("new.jpg"));
}

// Nothing is translated on the way: no CR added before LF, no end at Ctrl+Z or byte 0.
TEST(FileSystem, FilesKeepEveryByte) {
  TempDir dir;
  const char written[] = "line\nCR LF\r\n\x1a after Ctrl+Z\r\0end";
  // The length comes from the array, less the 0 that ends the literal: 31 bytes. Built from the
  // pointer alone, the string would stop at the byte 0 inside and lose "end".
  const std::string bytes(written, sizeof written - 1);
  OutputFile out("bytes.bin");
  out.write(bytes);
  out.close();
  EXPECT_EQ(readFile("bytes.bin"), bytes);

  // The same bytes go through the second kind of writer, then back through InputFile. A CR added
  // or an early end would change the size as well as the content.
  std::optional<NewFile> copy = NewFile::create("copy.bin");
  ASSERT_TRUE(copy.has_value());
  copy->write(bytes);
  copy->close();
  EXPECT_EQ(readFile("copy.bin"), bytes);
  InputFile in("copy.bin");
  EXPECT_EQ(in.size(), bytes.size());
  EXPECT_EQ(readAll(in, 5), bytes);
}

}  // namespace
}  // namespace jotfeed
