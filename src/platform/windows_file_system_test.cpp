// The file system as a Windows program sees it: hidden and system attributes, names found
// without regard to case, both separators and UTF-8 names beyond ASCII. What every system
// promises is in file_system_test.cpp.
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

// Two paths name the same file when they lead to the same file, in whatever case and with
// whichever separators they are spelt.
TEST(WindowsFileSystem, TellsFilesApartWhateverTheCaseAndSeparators) {
  TempDir dir;
  makeDirs("pics/sub");
  writeFile("top.jpg", "x");
  writeFile("pics/a.jpg", "x");
  writeFile("pics/sub/a.jpg", "x");
  std::optional<NewFile> made = NewFile::create("pics\\sub\\new.jpg");
  ASSERT_TRUE(made.has_value());

  FileIdentities identities;
  const std::optional<FileIdentity> a = identities.of("pics\\a.jpg");
  ASSERT_TRUE(a.has_value());
  const std::string prefixed = "\\\\?\\" + dir.path();  // taken as written, "." and all
  for (const std::string& same : {std::string("PICS/A.JPG"), std::string("pics\\sub\\..\\a.jpg"),
                                  dir.path() + "\\pics\\a.jpg", prefixed + "\\pics\\a.jpg"}) {
    EXPECT_EQ(identities.of(same), a) << same;
  }
  EXPECT_EQ(identities.of(InputFile(prefixed + "\\top.jpg")), identities.of("top.jpg"));
  std::optional<NewFile> prefixedNew = NewFile::create(prefixed + "\\pics\\new.jpg");
  ASSERT_TRUE(prefixedNew.has_value());
  EXPECT_EQ(identities.of(*prefixedNew), identities.of("pics\\new.jpg"));
  EXPECT_EQ(identities.of("top.jpg"), identities.of(dir.path() + "\\top.jpg"));
  EXPECT_NE(identities.of("top.jpg"), a);
  EXPECT_NE(identities.of("pics\\sub\\a.jpg"), a);
  EXPECT_EQ(identities.of(InputFile("PICS/A.JPG")), a);
  EXPECT_EQ(identities.of(InputFile("top.jpg")), identities.of("top.jpg"));
  EXPECT_EQ(identities.of("pics/sub/new.jpg"), identities.of(*made));
  EXPECT_NE(identities.of("pics\\sub\\a.jpg"), identities.of(*made));
  for (const char* nothing : {"pics\\missing.jpg", "missing\\a.jpg", ""}) {
    EXPECT_FALSE(identities.of(nothing).has_value()) << nothing;
  }
}

}  // namespace
}  // namespace jotfeed
