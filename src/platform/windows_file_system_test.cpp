// The file system as a Windows program sees it: hidden and system attributes, names found
// without regard to case, both separators, UTF-8 names beyond ASCII, and bytes that the C
// runtime's text mode would change.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

void setAttributes(const std::string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

// The names listFolder gives, sorted, each with "*" after it when it counts as a plain file.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const FolderItem& item : listFolder(dir)) {
    names.push_back(item.name + (item.isPlainFile ? "*" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readAll(const std::string& path) {
  InputFile file(path);
  std::string bytes;
  char buffer[5];
  for (std::size_t got = file.read(buffer, sizeof buffer); got > 0;
       got = file.read(buffer, sizeof buffer)) {
    bytes.append(buffer, got);
  }
  return bytes;
}

void writeNew(const std::string& path, std::string_view bytes) {
  std::optional<NewFile> file = NewFile::create(path);
  ASSERT_TRUE(file.has_value()) << path;
  file->write(bytes);
  file->close();
}

TEST(WindowsFileSystem, SeparatesFolderNamesWithABackslash) {
  EXPECT_EQ(kPathSeparator, '\\');
}

// Entries with the hidden or the system attribute are left out as hidden; what their names
// begin with means nothing here (wine hides every name beginning with "." on its own, so that
// case is left to Windows itself).
TEST(WindowsFileSystem, HiddenIsTheHiddenOrSystemAttribute) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/hidden.jpg", "x");
  writeFile("pics/system.png", "x");
  writeFile("pics/both.gif", "x");
  writeFile("pics/shown.txt", "x");
  setAttributes("pics\\hidden.jpg", FILE_ATTRIBUTE_HIDDEN);
  setAttributes("pics\\system.png", FILE_ATTRIBUTE_SYSTEM);
  setAttributes("pics\\both.gif", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  for (const char* name : {"pics\\hidden.jpg", "pics\\system.png", "pics\\both.gif"}) {
    EXPECT_FALSE(isPlainFile(name)) << name;
    EXPECT_FALSE(NewFile::create(name).has_value()) << name;  // the name is still taken
  }
  EXPECT_TRUE(isPlainFile("pics\\shown.txt"));
  for (const char* suffix : {".jpg", ".png", ".gif"}) {
    EXPECT_FALSE(hasPlainFileEndingWith("pics\\", suffix)) << suffix;
  }
  EXPECT_EQ(listing("pics\\"),
            (std::vector<std::string>{"both.gif", "hidden.jpg", "shown.txt*", "system.png"}));

  // A hidden folder is still a folder to write into.
  makeDirs("secret");
  setAttributes("secret", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(isDirectory("secret"));
}

TEST(WindowsFileSystem, FindsNamesInAnyCase) {
  TempDir dir;
  makeDirs("Pics/Sub");
  writeFile("Pics/IMG_0001.JPG", "x");
  writeFile("Pics/Day-1.jpg", "x");
  writeFile("Pics/day-2.jpg", "x");
  writeFile("Pics/Other.jpg", "x");

  EXPECT_TRUE(isPlainFile("pics\\img_0001.jpg"));
  EXPECT_TRUE(isPlainFile("PICS\\Img_0001.Jpg"));
  EXPECT_TRUE(isDirectory("pics\\sub"));
  EXPECT_TRUE(hasPlainFileEndingWith("pics\\", ".jpg"));
  // A new file never takes a name that is there in another case.
  EXPECT_FALSE(NewFile::create("PICS\\DAY-1.JPG").has_value());
  EXPECT_EQ(readFile("Pics/Day-1.jpg"), "x");
  EXPECT_EQ(listing("pics"), (std::vector<std::string>{"Day-1.jpg*", "IMG_0001.JPG*", "Other.jpg*",
                                                       "Sub", "day-2.jpg*"}));
}

TEST(WindowsFileSystem, TakesEitherSeparatorAndBothTogether) {
  TempDir dir;
  makeDirs("pics/sub");
  writeFile("pics/sub/a.jpg", "x");
  for (const char* folder : {"pics\\sub", "pics/sub", "pics/sub\\", "pics\\sub/", "pics/sub/\\"}) {
    EXPECT_TRUE(isDirectory(folder)) << folder;
    EXPECT_TRUE(hasPlainFileEndingWith(folder, ".jpg")) << folder;
  }
  EXPECT_TRUE(isPlainFile(dir.path() + "\\pics/sub\\a.jpg"));
  EXPECT_FALSE(isPlainFile("pics\\sub\\a.jpg\\"));
}

// A name with letters beyond ASCII, given as UTF-8, is the name Windows shows.
TEST(WindowsFileSystem, NamesBeyondAsciiAreUtf8) {
  TempDir dir;
  const std::string folder = "Bilder-Jos\xC3\xA9";                       // "Bilder-José"
  const std::string picture = folder + "\\Zo\xC3\xAB-\xE6\x97\xA5.jpg";  // "Zoë-日.jpg"
  makeFolderUnlessThere(folder);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(L"Bilder-*", &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), L"Bilder-Jos\u00e9");

  writeNew(picture, "picture bytes");
  EXPECT_TRUE(isDirectory(folder));
  EXPECT_TRUE(isDirectory("BILDER-JOS\xC3\x89"));  // "BILDER-JOSÉ": case beyond ASCII too
  EXPECT_TRUE(isPlainFile(picture));
  EXPECT_TRUE(hasPlainFileEndingWith(folder, ".JPG"));
  EXPECT_EQ(listing(folder), std::vector<std::string>{"Zo\xC3\xAB-\xE6\x97\xA5.jpg*"});
  EXPECT_EQ(readAll(picture), "picture bytes");
  OutputFile feed(folder + "\\feed-\xC3\xA9.xml");
  feed.write("<rss/>");
  feed.close();
  EXPECT_EQ(readAll(folder + "\\FEED-\xC3\x89.XML"), "<rss/>");
}

TEST(WindowsFileSystem, PathsWithByteZeroNameNothing) {
  TempDir dir;
  writeFile("a.jpg", "x");
  makeDirs("pics");
  const std::string withNul("a.jpg\0.txt", 10);
  EXPECT_FALSE(isPlainFile(withNul));
  EXPECT_FALSE(isDirectory(std::string("pics\0", 5)));
  EXPECT_FALSE(hasPlainFileEndingWith(std::string("pics\0", 5), ".jpg"));
  EXPECT_TRUE(listFolder(std::string("pics\0", 5)).empty());
  EXPECT_FALSE(InputFile::openIfReadable(withNul).has_value());
  EXPECT_THROW(makeFolderUnlessThere(std::string("new\0", 4)), RunFailure);
  EXPECT_THROW(OutputFile(std::string("out.xml\0", 8)), RunFailure);
  EXPECT_THROW(NewFile::create(std::string("new.jpg\0", 8)), RunFailure);
  EXPECT_FALSE(fileExists("new"));
  EXPECT_FALSE(fileExists("out.xml"));
  EXPECT_FALSE(fileExists("new.jpg"));
}

// Text mode would add a CR before every LF written and stop reading at the first Ctrl+Z.
TEST(WindowsFileSystem, FilesKeepEveryByte) {
  TempDir dir;
  const std::string bytes("line\nCR LF\r\n\x1a after Ctrl+Z\r\x00end", 33);
  OutputFile out("bytes.bin");
  out.write(bytes);
  out.close();
  EXPECT_EQ(readFile("bytes.bin"), bytes);

  writeNew("copy.bin", bytes);
  EXPECT_EQ(readFile("copy.bin"), bytes);
  EXPECT_EQ(InputFile("copy.bin").size(), bytes.size());
  EXPECT_EQ(readAll("copy.bin"), bytes);
}

TEST(WindowsFileSystem, NewFilesAndFoldersNeverReplaceAnything) {
  TempDir dir;
  makeDirs("folder");
  writeFile("taken.jpg", "keep");
  EXPECT_FALSE(NewFile::create("taken.jpg").has_value());
  EXPECT_FALSE(NewFile::create("folder").has_value());
  EXPECT_THROW(NewFile::create("missing\\new.jpg"), RunFailure);
  EXPECT_EQ(readFile("taken.jpg"), "keep");

  std::optional<NewFile> mine = NewFile::create("mine.jpg");
  ASSERT_TRUE(mine.has_value());
  mine->write("half");
  mine->discard();
  EXPECT_FALSE(fileExists("mine.jpg"));

  makeFolderUnlessThere("folder");
  makeFolderUnlessThere("new");
  EXPECT_TRUE(isDirectory("new"));
  EXPECT_THROW(makeFolderUnlessThere("taken.jpg"), RunFailure);
  EXPECT_THROW(makeFolderUnlessThere("missing\\new"), RunFailure);
  EXPECT_THROW(InputFile("folder"), RunFailure);
  EXPECT_FALSE(InputFile::openIfReadable("missing.txt").has_value());
}

// Two paths name the same file when they lead to the same file of the same volume, however
// they are spelt; a file this run made is found again under its name, and a file opened tells
// the identity of what it was opened as.
TEST(WindowsFileSystem, TellsFilesApartWhateverThePathsSpelling) {
  TempDir dir;
  makeDirs("pics/sub");
  writeFile("top.jpg", "x");
  writeFile("pics/a.jpg", "x");
  writeFile("pics/sub/a.jpg", "x");
  std::optional<NewFile> made = NewFile::create("pics\\sub\\new.jpg");
  ASSERT_TRUE(made.has_value());

  const std::optional<FileIdentity> a = fileIdentity("pics\\a.jpg");
  ASSERT_TRUE(a.has_value());
  for (const std::string& same : {std::string("PICS/A.JPG"), std::string("pics\\sub\\..\\a.jpg"),
                                  dir.path() + "\\pics\\a.jpg"}) {
    EXPECT_EQ(fileIdentity(same), a) << same;
  }
  EXPECT_EQ(fileIdentity("top.jpg"), fileIdentity(dir.path() + "\\top.jpg"));
  EXPECT_NE(fileIdentity("top.jpg"), a);
  EXPECT_NE(fileIdentity("pics\\sub\\a.jpg"), a);
  EXPECT_EQ(InputFile("PICS/A.JPG").identity(), a);
  EXPECT_EQ(InputFile("top.jpg").identity(), fileIdentity("top.jpg"));
  EXPECT_EQ(fileIdentity("pics/sub/new.jpg"), made->identity());
  EXPECT_NE(fileIdentity("pics\\sub\\a.jpg"), made->identity());
  for (const char* nothing : {"pics\\missing.jpg", "missing\\a.jpg", ""}) {
    EXPECT_FALSE(fileIdentity(nothing).has_value()) << nothing;
  }
}

}  // namespace
}  // namespace jotfeed
