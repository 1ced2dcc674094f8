#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

const std::string kWithNul("file.txt\0.txt", 13);

// A folder of every kind of name the existence tests must tell apart.
class FileSystemTest : public ::testing::Test {
 protected:
  FileSystemTest() {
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

TEST_F(FileSystemTest, PlainFileIsARegularFileWithAVisibleName) {
  struct Case {
    std::string path;
    bool plain;
  };
  const Case cases[] = {
      {"file.txt", true},  {"folder/inner.txt", true},
      {"link", true},      {dir_.path() + "/file.txt", true},
      {".hidden", false},  {"folder/.inner", false},
      {"folder", false},   {"folderlink", false},
      {"dangling", false}, {"missing", false},
      {"", false},         {"file.txt/", false},
      {kWithNul, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPlainFile(c.path), c.plain) << "path \"" << c.path << '"';
  }
}

TEST_F(FileSystemTest, DirectoryTest) {
  EXPECT_TRUE(isDirectory("folder"));
  EXPECT_TRUE(isDirectory("folderlink"));
  EXPECT_TRUE(isDirectory("folder/"));
  EXPECT_FALSE(isDirectory("file.txt"));
  EXPECT_FALSE(isDirectory(""));
  EXPECT_FALSE(isDirectory(std::string("folder\0", 7)));
}

TEST(HasPlainFileEndingWith, MatchesVisibleFilesDirectlyInTheFolderInAnyCase) {
  TempDir dir;
  makeDirs("pics/deeper");
  makeDirs("pics/folder.png");
  writeFile("pics/IMG_0001.JPG", "x");
  writeFile("pics/.secret.gif", "x");
  writeFile("pics/deeper/inside.bmp", "x");
  writeFile("pics/photo.jpg.txt", "x");
  std::filesystem::create_symlink("nothing.tif", "pics/broken.tif");
  std::filesystem::create_symlink("IMG_0001.JPG", "pics/pointer.webp");
  struct Case {
    std::string dir, suffix;
    bool found;
  };
  const Case cases[] = {
      {"pics/", ".jpg", true},
      {"pics", ".JpG", true},
      {"pics/", ".txt", true},
      {"pics/", ".webp", true},
      {"pics/", ".gif", false},
      {"pics/", ".png", false},
      {"pics/", ".bmp", false},
      {"pics/", ".tif", false},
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
  std::sort(listed.begin(), listed.end());
  // Plain as isPlainFile says: a link to a file is, a hidden file, a folder, a dangling link
  // or a link to a folder is not.
  const std::vector<std::pair<std::string, bool>> expected = {
      {".hidden", false}, {"dangling", false},   {"file.txt", true},
      {"folder", false},  {"folderlink", false}, {"link", true}};
  EXPECT_EQ(listed, expected);

  std::vector<std::string> inner;
  for (const FolderItem& item : listFolder("folder")) {
    inner.push_back(item.name);
  }
  std::sort(inner.begin(), inner.end());
  EXPECT_EQ(inner, (std::vector<std::string>{".inner", "inner.txt", "sub"}));
  EXPECT_EQ(listFolder("").size(), expected.size());  // the working folder
  EXPECT_TRUE(listFolder("missing/").empty());
  EXPECT_TRUE(listFolder("file.txt").empty());
  EXPECT_TRUE(listFolder(std::string("folder\0", 7)).empty());
}

TEST_F(FileSystemTest, IdentityFollowsLinks) {
  ASSERT_TRUE(fileIdentity("file.txt").has_value());
  EXPECT_EQ(fileIdentity("link"), fileIdentity("file.txt"));
  EXPECT_EQ(fileIdentity(dir_.path() + "/file.txt"), fileIdentity("file.txt"));
  EXPECT_NE(fileIdentity(".hidden"), fileIdentity("file.txt"));
  EXPECT_FALSE(fileIdentity("dangling").has_value());
  EXPECT_FALSE(fileIdentity("").has_value());
  EXPECT_FALSE(fileIdentity(kWithNul).has_value());
  // An open file tells the identity of the file it was opened as, through a link too.
  EXPECT_EQ(InputFile("link").identity(), fileIdentity("file.txt"));
  EXPECT_EQ(InputFile(".hidden").identity(), fileIdentity(".hidden"));
}

TEST(MakeFolderUnlessThere, UsesAFolderAlreadyThereAndFailsOnAnythingElse) {
  TempDir dir;
  writeFile("file", "x");
  makeDirs("folder");
  std::filesystem::create_symlink("folder", "folderlink");
  std::filesystem::create_symlink("nothing", "dangling");
  makeFolderUnlessThere("new");
  EXPECT_TRUE(std::filesystem::is_directory("new"));
  makeFolderUnlessThere("new");
  makeFolderUnlessThere("folder");
  makeFolderUnlessThere("folderlink");
  for (const std::string path : {"file", "dangling", "file/inner", "missing/inner"}) {
    EXPECT_THROW(makeFolderUnlessThere(path), RunFailure) << path;
  }
  EXPECT_THROW(makeFolderUnlessThere(std::string("new2\0", 5)), RunFailure);
  EXPECT_FALSE(fileExists("new2"));
}

TEST(NewFile, IsCreatedOnlyWhereNothingOfItsNameIs) {
  TempDir dir;
  writeFile("file", "old");
  makeDirs("folder");
  std::filesystem::create_symlink("nothing", "dangling");
  writeFile(".hidden", "old");
  for (const std::string path : {"file", "folder", "dangling", ".hidden"}) {
    EXPECT_FALSE(NewFile::create(path).has_value()) << path;
  }
  EXPECT_EQ(readFile("file"), "old");
  EXPECT_FALSE(fileExists("nothing"));  // not created through the dangling link

  std::optional<NewFile> file = NewFile::create("new.bin");
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(NewFile::create("new.bin").has_value());  // a second writer finds it taken
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7);
  }
  EXPECT_EQ(fileIdentity("new.bin"), file->identity());
  EXPECT_NE(fileIdentity("file"), file->identity());
  file->write(bytes.substr(0, 70000));
  file->write(bytes.substr(70000));
  file->close();
  EXPECT_EQ(readFile("new.bin"), bytes);
}

TEST(NewFile, FailsByShapeAndDiscardRemovesOnlyItsOwnFile) {
  TempDir dir;
  writeFile("file", "x");
  for (const std::string& path :
       {std::string("missing/new"), std::string("file/new"), std::string("new\0x", 5)}) {
    EXPECT_THROW(NewFile::create(path), RunFailure) << path;
  }
  EXPECT_FALSE(fileExists("new"));

  std::optional<NewFile> file = NewFile::create("claimed");
  ASSERT_TRUE(file.has_value());
  file->write("partial");
  file->discard();
  EXPECT_FALSE(fileExists("claimed"));

  // A file that is neither closed nor discarded keeps what was written to it.
  {
    std::optional<NewFile> kept = NewFile::create("kept");
    kept->write("bytes");
  }
  EXPECT_EQ(readFile("kept"), "bytes");
}

TEST(OutputFile, CountsEveryByteWritten) {
  TempDir dir;
  writeFile("feed.xml", std::string(1000, 'o'));
  OutputFile file("feed.xml");
  EXPECT_EQ(file.size(), 0u);
  std::string expected;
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
  EXPECT_THROW(OutputFile("folder"), RunFailure);
  EXPECT_THROW(OutputFile("file/feed.xml"), RunFailure);
  EXPECT_THROW(OutputFile(std::string("feed.xml\0", 9)), RunFailure);
  EXPECT_FALSE(fileExists("feed.xml"));
}

TEST(InputFile, ReadsForwardAndFailsOnAFolder) {
  TempDir dir;
  writeFile("dump.txt", "0123456789");
  makeDirs("folder");
  InputFile file("dump.txt");
  char buffer[4];
  std::string read;
  for (std::size_t got = file.read(buffer, sizeof buffer); got > 0;
       got = file.read(buffer, sizeof buffer)) {
    read.append(buffer, got);
  }
  EXPECT_EQ(read, "0123456789");
  EXPECT_THROW(InputFile("missing.txt"), RunFailure);
  InputFile folder("folder");
  EXPECT_THROW(folder.read(buffer, sizeof buffer), RunFailure);

  EXPECT_FALSE(InputFile::openIfReadable("missing.txt").has_value());
  EXPECT_FALSE(InputFile::openIfReadable(std::string("dump.txt\0", 9)).has_value());
  std::optional<InputFile> readable = InputFile::openIfReadable("dump.txt");
  ASSERT_TRUE(readable.has_value());
  EXPECT_EQ(readable->size(), 10u);
  EXPECT_EQ(readable->read(buffer, sizeof buffer), 4u);
}

}  // namespace
}  // namespace jotfeed
