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

// A path given with the "\\?\" prefix reaches Windows as written, so that "/", "." and ".."
// in the folder names a run adds to it (from an entry's date) would be names of their own:
// such a path is found as the same path without the prefix is.
TEST(WindowsFileSystem, FindsPrefixedPathsAsThePathsWithoutThePrefix) {
  TempDir dir;
  makeDirs("pics/sub");
  writeFile("pics/sub/a.jpg", "picture");
  const std::string prefixed = "\\\\?\\" + dir.path();
  EXPECT_TRUE(isDirectory(prefixed + "\\pics/sub\\."));
  EXPECT_TRUE(isDirectory(prefixed + "\\pics\\.\\sub/"));
  EXPECT_TRUE(isPlainFile(prefixed + "\\pics/./sub\\..\\sub/a.jpg"));
  EXPECT_EQ(readAll(prefixed + "\\pics\\sub/./a.jpg"), "picture");
  EXPECT_EQ(listing(prefixed + "\\pics/sub/."), std::vector<std::string>{"a.jpg*"});
  EXPECT_TRUE(hasPlainFileEndingWith(prefixed + "\\pics/sub", ".jpg"));
  makeFolderUnlessThere(prefixed + "\\pics/sub/.");
  makeFolderUnlessThere(prefixed + "\\pics/new");
  EXPECT_TRUE(isDirectory("pics\\new"));
  writeNew(prefixed + "\\pics/./new/b.jpg", "made");
  EXPECT_EQ(readFile("pics\\new\\b.jpg"), "made");
  FileIdentities identities;
  EXPECT_EQ(identities.of(prefixed + "\\pics/new/./b.jpg"), identities.of("pics\\new\\b.jpg"));
  std::optional<NewFile> discarded = NewFile::create(prefixed + "\\pics/new/c.jpg");
  ASSERT_TRUE(discarded.has_value());
  discarded->discard();
  EXPECT_FALSE(fileExists("pics\\new\\c.jpg"));
}

// Makes files and folders whose names Windows takes for devices, as only the "\\?\" prefix can,
// and removes them again when the test ends (which a plain path could not).
class EntriesNamedLikeDevices {
 public:
  explicit EntriesNamedLikeDevices(const std::string& dir)
      : prefix_(L"\\\\?\\" + wide(dir) + L"\\") {}
  ~EntriesNamedLikeDevices() {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
      if (!DeleteFileW(made->c_str())) {
        RemoveDirectoryW(made->c_str());
      }
    }
  }

  void makeFile(const std::string& path) {
    const std::wstring full = prefix_ + wide(path);
    const HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    made_.push_back(full);
  }
  void makeFolder(const std::string& path) {
    const std::wstring full = prefix_ + wide(path);
    ASSERT_TRUE(CreateDirectoryW(full.c_str(), nullptr)) << path;
    made_.push_back(full);
  }

 private:
  static std::wstring wide(const std::string& utf8) {
    std::wstring result(utf8.size(), L'\0');
    result.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                            static_cast<int>(result.size()))));
    return result;
  }

  std::wstring prefix_;
  std::vector<std::wstring> made_;
};

// A name Windows takes for a device, in any case, with any extension, blanks or points after
// it, is neither a file nor a folder, wherever it stands in a path: nothing of that name is
// looked into, opened or made, even where a real entry of that name lies on the disk.
TEST(WindowsFileSystem, DeviceNamesAreNeitherFilesNorFolders) {
  TempDir dir;
  makeDirs("pics");
  EntriesNamedLikeDevices real(dir.path());
  real.makeFile("pics\\COM1.jpg");
  real.makeFile("pics\\aux.png");
  real.makeFile("pics\\LPT\xC2\xB2.gif");  // "LPT²": the superscript digits count as digits
  real.makeFolder("pics\\NUL");
  real.makeFile("pics\\NUL\\inside.jpg");
  real.makeFolder("Con.d");
  real.makeFile("Con.d\\inside.jpg");

  const std::string devices[] = {
      "COM1.jpg",
      "pics\\COM1.jpg",
      "pics\\aux.png",
      "pics\\LPT\xC2\xB2.gif",
      "NUL.jpg",
      "nul",
      "CON",
      "con.tar.gz",
      "Prn . .",
      "LPT9 .jpg",
      "com9",
      "COM\xC2\xB9.jpg",
      "lpt\xC2\xB3",
      "CONIN$",
      "conout$.txt",
      "CLOCK$.jpg",
      "AUX:stream",
      "pics\\NUL",
      "pics\\NUL\\",
      "pics\\NUL\\inside.jpg",
      "Con.d\\inside.jpg",
      "pics/Nul/inside.jpg",
      dir.path() + "\\pics\\COM1.jpg",
      "\\\\.\\COM1",
      "\\\\?\\" + dir.path() + "\\pics\\aux.png",
  };
  FileIdentities identities;
  for (const std::string& path : devices) {
    EXPECT_FALSE(isPlainFile(path)) << path;
    EXPECT_FALSE(isDirectory(path)) << path;
    EXPECT_FALSE(InputFile::openIfReadable(path).has_value()) << path;
    EXPECT_FALSE(identities.of(path).has_value()) << path;
    EXPECT_THROW(NewFile::create(path + "\\new.jpg"), RunFailure) << path;
    EXPECT_THROW(makeFolderUnlessThere(path + "\\new"), RunFailure) << path;
    EXPECT_THROW(OutputFile{path}, RunFailure) << path;
    EXPECT_TRUE(listFolder(path).empty()) << path;
    EXPECT_FALSE(hasPlainFileEndingWith(path, ".jpg")) << path;
  }
  for (const std::string path : {"COM1.jpg", "NUL.jpg", "con", "Prn . ."}) {
    EXPECT_THROW(NewFile::create(path), RunFailure) << path;
    EXPECT_THROW(makeFolderUnlessThere(path), RunFailure) << path;
  }
  EXPECT_EQ(listing("pics"),
            (std::vector<std::string>{"COM1.jpg", "LPT\xC2\xB2.gif", "NUL", "aux.png"}));
  EXPECT_FALSE(hasPlainFileEndingWith("pics", ".jpg"));

  // Names that only look like devices are names like any other.
  const std::string ordinary[] = {"COM10.jpg", "CONSOLE.jpg", "LPT.jpg", "xNUL.jpg",
                                  "NUL-1.jpg", "AUXx",        "com.jpg"};
  for (const std::string& name : ordinary) {
    writeFile("pics\\" + name, "x");
    EXPECT_TRUE(isPlainFile("pics\\" + name)) << name;
    EXPECT_TRUE(InputFile::openIfReadable("pics\\" + name).has_value()) << name;
  }
  makeDirs("NULL\\inside");
  EXPECT_TRUE(isDirectory("NULL\\inside"));
}

}  // namespace
}  // namespace jotfeed
