#include "images/picture_folders.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

TEST(FolderNames, ReadsTheFolderOnceAndKnowsEveryKindOfName) {
  TempDir dir;
  makeDirs("month/walk-2.jpg");  // a folder
  writeFile("month/walk-1.jpg", "x");
  writeHiddenFile("month/.walk3-1.jpg", "x");
  FileIdentities identities;
  PictureFolders folders(identities);
  FolderNames& names = folders.at("month");
  for (const std::string name : {"walk-1.jpg", "walk-2.jpg", ".walk3-1.jpg"}) {
    EXPECT_TRUE(names.has(name)) << name;
  }
  EXPECT_FALSE(names.has("walk-3.jpg"));
  EXPECT_FALSE(names.has("."));
  struct Case {
    std::string prefix;
    bool found;
  };
  // Only regular files that are not hidden count for a prefix.
  const Case cases[] = {{"walk-", true}, {"walk-2", false},    {".walk3-", false},
                        {"", true},      {"walk-1.jpg", true}, {"walk-1.jpgx", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(names.hasPlainFileStartingWith(c.prefix), c.found) << c.prefix;
  }

  // What another process writes later is not seen; what the run adds is.
  writeFile("month/late-1.jpg", "x");
  EXPECT_FALSE(names.has("late-1.jpg"));
  names.addPlainFile("new-1.jpg");
  names.addOther("dir-1.jpg");
  EXPECT_TRUE(names.has("new-1.jpg"));
  EXPECT_TRUE(names.hasPlainFileStartingWith("new-"));
  EXPECT_TRUE(names.has("dir-1.jpg"));
  EXPECT_FALSE(names.hasPlainFileStartingWith("dir-"));
  EXPECT_EQ(&folders.at("month"), &names);

  EXPECT_FALSE(folders.at("absent").has("walk-1.jpg"));
}

#if !defined(_WIN32)  // the Windows build's C++ library makes no symbolic links
TEST(FolderNames, LinksCountAsWhatTheyPointTo) {
  TempDir dir;
  makeDirs("month");
  writeFile("month/walk-1.jpg", "x");
  std::filesystem::create_symlink("walk-1.jpg", "month/walk4-1.jpg");
  std::filesystem::create_symlink("nothing", "month/walk5-1.jpg");
  FileIdentities identities;
  PictureFolders folders(identities);
  FolderNames& names = folders.at("month");
  EXPECT_TRUE(names.has("walk4-1.jpg"));
  EXPECT_TRUE(names.has("walk5-1.jpg"));  // a dangling link still takes its name
  EXPECT_TRUE(names.hasPlainFileStartingWith("walk4-"));
  EXPECT_FALSE(names.hasPlainFileStartingWith("walk5-"));
}
#endif

// On Windows "Walk-1.jpg" is found as "walk-1.jpg", so that name is taken there and a base
// "walk" too; on POSIX neither. The names known must give the choice the file system gives.
TEST(FolderNames, FindsANameInAnotherCaseExactlyWhenTheFileSystemDoes) {
  TempDir dir;
  makeDirs("month");
  const std::string folder = std::string("month") + kPathSeparator;
  for (const std::string listed : {"Walk-1.jpg", "\xc3\x89t\xc3\xa9-1.jpg"}) {  // "Été-1.jpg"
    std::optional<NewFile> file = NewFile::create(folder + listed);
    ASSERT_TRUE(file) << listed;
    file->close();
  }
  FileIdentities identities;
  PictureFolders folders(identities);
  FolderNames& names = folders.at("month");
  const bool foldsCase = kPathSeparator == '\\';
  struct Case {
    std::string name, prefix;
  };
  const Case cases[] = {{"walk-1.jpg", "walk-"},
                        {"WALK-1.JPG", "wALK-"},
                        {"\xc3\xa9t\xc3\xa9-1.jpg", "\xc3\xa9t\xc3\xa9-"},  // "été-1.jpg"
                        {"\xc3\x89T\xc3\x89-1.jpg", "\xc3\x89T\xc3\x89-"}};
  for (const Case& c : cases) {
    ASSERT_EQ(isPlainFile(folder + c.name), foldsCase) << c.name;
    EXPECT_EQ(names.has(c.name), foldsCase) << c.name;
    EXPECT_EQ(names.hasPlainFileStartingWith(c.prefix), foldsCase) << c.prefix;
  }
  EXPECT_EQ(&folders.at("MONTH") == &names, foldsCase);
}

TEST(FolderNames, SettlesAPendingNameOnlyWhenTheAnswerDependsOnIt) {
  TempDir dir;
  makeDirs("month");
  writeFile("month/t-a-1.jpg", "x");
  std::vector<std::uint64_t> settled;
  FolderNames* settling = nullptr;
  bool writes = false;
  FileIdentities identities;
  PictureFolders folders(identities, [&](std::uint64_t ticket) {
    settled.push_back(ticket);
    const std::string name = ticket == 1 ? "t-b-1.jpg" : "t-c-1.jpg";
    if (writes) {
      settling->written(name);
    } else {
      settling->notWritten(name);
    }
  });
  FolderNames& names = folders.at("month");
  settling = &names;
  names.addPending("t-b-1.jpg", 1);
  names.addPending("t-c-1.jpg", 2);

  EXPECT_TRUE(names.hasPlainFileStartingWith("t-"));  // a plain file answers at once
  EXPECT_FALSE(names.has("t-d-1.jpg"));
  EXPECT_TRUE(settled.empty());

  EXPECT_FALSE(names.hasPlainFileStartingWith("t-b"));  // depends on the pending name
  EXPECT_EQ(settled, std::vector<std::uint64_t>{1});
  EXPECT_FALSE(names.has("t-b-1.jpg"));

  writes = true;
  EXPECT_TRUE(names.has("t-c-1.jpg"));
  EXPECT_EQ(settled, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(names.hasPlainFileStartingWith("t-c"));
  EXPECT_EQ(settled.size(), 2u);
}

// A folder is known by which folder it is, not by how a path spells it: names taken through
// one path are seen through every other, also when the run makes the folder after asking.
TEST(PictureFolders, KnowsAFolderByWhichFolderItIsNotByItsSpelling) {
  TempDir dir;
  const std::string sep(1, kPathSeparator);
  makeDirs("year/05");
  writeFile("year/05/y-1.jpg", "x");
  FileIdentities identities;
  PictureFolders folders(identities);
  FolderNames& may = folders.at("year" + sep + "." + sep + "05");
  EXPECT_EQ(&folders.at("year" + sep + "05"), &may);
  EXPECT_TRUE(folders.at("year" + sep + "05").has("y-1.jpg"));

  const std::string april = "year" + sep + "." + sep + "04";
  FolderNames& made = folders.at(april);  // not there yet
  EXPECT_FALSE(made.has("x-1.jpg"));
  makeFolderUnlessThere(april);
  made.setMade();
  made.addPlainFile("x-1.jpg");
  FolderNames& other = folders.at("year" + sep + "04");
  EXPECT_EQ(&other, &made);
  EXPECT_TRUE(other.has("x-1.jpg"));
#if !defined(_WIN32)  // the Windows build's C++ library makes no symbolic links
  std::filesystem::create_directory_symlink("04", "year/06");
  EXPECT_EQ(&folders.at("year/06"), &made);
  EXPECT_EQ(&folders.at("year//06"), &made);
#endif
}

}  // namespace
}  // namespace jotfeed
