// The file system as a POSIX program sees it: a name beginning with "." is hidden, and a link
// counts as what it points to. What every system promises is in file_system_test.cpp.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "platform/path_question.h"
#include "platform/run_files.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// Hidden names and links of every kind beside a plain file and a folder.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  PosixFileSystemTest() {
    writeFile("file.txt", "x");
    writeFile(".hidden", "x");
    makeDirs("folder/sub");
    writeFile("folder/inner.txt", "x");
    writeFile("folder/.inner", "x");
    std::filesystem::create_symlink("file.txt", "link");
    std::filesystem::create_symlink("nothing", "dangling");
    std::filesystem::create_symlink("folder", "folderlink");
  }

  TempDir dir_;
};

TEST(PosixFileSystem, SeparatesFolderNamesWithASlash) {
  EXPECT_EQ(kPathSeparator, '/');
}

TEST_F(PosixFileSystemTest, PlainFileHasAVisibleNameAndLinksCountAsTheirTargets) {
  struct Case {
    std::string path;
    bool plain;
  };
  const Case cases[] = {
      {"link", true},      {".hidden", false},    {"folder/.inner", false},
      {"dangling", false}, {"folderlink", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPlainFile(c.path), c.plain) << "path \"" << c.path << '"';
  }
  EXPECT_TRUE(isDirectory("folderlink"));
  EXPECT_FALSE(isDirectory("dangling"));
}

TEST(HasPlainFileEndingWith, PassesOverHiddenNamesAndFollowsLinks) {
  TempDir dir;
  makeDirs("pics");
  writeFile("pics/IMG_0001.JPG", "x");
  writeFile("pics/.secret.gif", "x");
  std::filesystem::create_symlink("nothing.tif", "pics/broken.tif");
  std::filesystem::create_symlink("IMG_0001.JPG", "pics/pointer.webp");
  struct Case {
    std::string suffix;
    bool found;
  };
  const Case cases[] = {{".webp", true}, {".gif", false}, {".tif", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(hasPlainFileEndingWith("pics/", c.suffix), c.found) << c.suffix;
  }
}

TEST_F(PosixFileSystemTest, ListFolderNamesHiddenNamesAndLinksToo) {
  std::vector<std::pair<std::string, bool>> listed;
  for (const FolderItem& item : listFolder(dir_.path() + "/")) {
    listed.emplace_back(item.name, item.isPlainFile);
  }
  std::sort(listed.begin(), listed.end());
  // Plain as isPlainFile says: a link to a file is, a hidden file, a folder, a dangling link
  // or a link to a folder is not.
  const std::vector<std::pair<std::string, bool>> expected = {
      {".hidden", false}, {"dangling", false},   {"file.txt", true},
      {"folder", false},  {"folderlink", false}, {"link", true}};
  EXPECT_EQ(listed, expected);

  std::vector<std::string> inner;
  for (const FolderItem& item : listFolder("folderlink")) {
    inner.push_back(item.name);
  }
  std::sort(inner.begin(), inner.end());
  EXPECT_EQ(inner, (std::vector<std::string>{".inner", "inner.txt", "sub"}));
}

TEST_F(PosixFileSystemTest, IdentityFollowsLinks) {
  FileIdentities identities;
  ASSERT_TRUE(identities.of("file.txt").has_value());
  EXPECT_EQ(identities.of("link"), identities.of("file.txt"));
  EXPECT_EQ(identities.of("folderlink"), identities.of("folder"));
  EXPECT_NE(identities.of(".hidden"), identities.of("file.txt"));
  EXPECT_FALSE(identities.of("dangling").has_value());
  // An open file tells the identity of the file it was opened as, through a link too.
  EXPECT_EQ(identities.of(InputFile("link")), identities.of("file.txt"));
  EXPECT_EQ(identities.of(InputFile(".hidden")), identities.of(".hidden"));
}

TEST(MakeFolderUnlessThere, TakesALinkToAFolderAndNoDanglingLink) {
  TempDir dir;
  makeDirs("folder");
  std::filesystem::create_symlink("folder", "folderlink");
  std::filesystem::create_symlink("nothing", "dangling");
  makeFolderUnlessThere("folderlink");
  EXPECT_THROW(makeFolderUnlessThere("dangling"), RunFailure);
  EXPECT_FALSE(fileExists("nothing"));
}

TEST(NewFile, IsNotCreatedOverAHiddenNameOrThroughADanglingLink) {
  TempDir dir;
  std::filesystem::create_symlink("nothing", "dangling");
  writeFile(".hidden", "old");
  for (const std::string path : {"dangling", ".hidden"}) {
    EXPECT_FALSE(NewFile::create(path).has_value()) << path;
  }
  EXPECT_EQ(readFile(".hidden"), "old");
  EXPECT_FALSE(fileExists("nothing"));  // not created through the dangling link
}

TEST(UnfinishedFiles, OpenFileIsRemovedAndItsNameLeftToTheNextWriter) {
  TempDir dir;
  removeUnfinishedFiles();  // what earlier tests left unfinished, before anything is here
  std::optional<NewFile> open = NewFile::create("open.jpg");
  open->write("half");
  removeUnfinishedFiles();
  EXPECT_FALSE(fileExists("open.jpg"));
  // The writer goes on unaware; the name is another writer's by the time it is done.
  writeFile("open.jpg", "another writer's");
  open->write(" and more");
  open->discard();
  EXPECT_EQ(readFile("open.jpg"), "another writer's");
}

// A leading "~" is the home folder, as a shell reads it, but only when the answer does not
// pass as typed or without its drop quotes; "~name" stays a name.
TEST(PathThatPasses, ReadsALeadingTildeAsTheHomeFolderLast) {
  TempDir dir;
  makeDirs("home/diary");
  writeFile("home/diary/dump.txt", "x");
  const std::string home = dir.path() + "/home";
  const char* const savedHome = std::getenv("HOME");
  const std::string saved = savedHome == nullptr ? "" : savedHome;
  setenv("HOME", home.c_str(), 1);
  const auto file = [](const std::string& path) { return isPlainFile(path); };
  const auto folder = [](const std::string& path) { return isDirectory(path); };
  struct Case {
    std::string answer;
    bool isFolder;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"~/diary/dump.txt", false, home + "/diary/dump.txt"},
      {"'~/diary/dump.txt' ", false, home + "/diary/dump.txt"},
      {"~", true, home},
      {"~/", true, home + "/"},
      {"~diary/dump.txt", false, std::nullopt},
      {"~/missing.txt", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathThatPasses(c.answer, c.isFolder ? folder : file), c.path) << c.answer;
  }
  // A folder named "~" in the working folder is what the answer names as typed.
  makeDirs("~/diary");
  writeFile("~/diary/dump.txt", "x");
  EXPECT_EQ(pathThatPasses("~/diary/dump.txt", file), "~/diary/dump.txt");
  std::filesystem::remove_all("~");
  setenv("HOME", "", 1);
  EXPECT_EQ(pathThatPasses("~/diary/dump.txt", file), std::nullopt);
  setenv("HOME", saved.c_str(), 1);
  if (savedHome == nullptr) {
    unsetenv("HOME");
  }
}

}  // namespace
}  // namespace jotfeed
