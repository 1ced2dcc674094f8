// Whole runs of the Windows program on what only Windows has: answers typed with backslashes
// and slashes, folders named beyond ASCII, pictures named in another case, pictures hidden by
// their hidden or system attribute, names of devices, paths beyond the old length limit and
// files that another thread has open while they are removed.
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "support/tree_snapshot.h"

namespace jotfeed {
namespace {

const std::string kJose = "Jos\xC3\xA9";  // "José" in UTF-8

// Everything between "-->" and the line end after the question that begins with `prompt`.
std::string answerShown(const std::string& output, const std::string& prompt) {
  const std::size_t at = output.find(prompt);
  if (at == std::string::npos) {
    return "(no \"" + prompt + "\" in: " + output + ")";
  }
  const std::size_t start = at + prompt.size();
  return output.substr(start, output.find("\r\n", start) - start);
}

TEST(WindowsRun, FindsFoldersAndPicturesAsWindowsNamesThem) {
  TempDir dir;
  makeFolderUnlessThere("Bilder-" + kJose);
  makeFolderUnlessThere("Bilder-" + kJose + "\\Neu");
  makeFolderUnlessThere("feeds");
  makeFolderUnlessThere("out");
  writeTestJpeg("Bilder-" + kJose + "\\SUMMER.JPG", 64, 48, {200, 40, 40});
  writeTestJpeg("Bilder-" + kJose + "\\hidden.jpg", 64, 48, {40, 200, 40});
  writeTestJpeg("Bilder-" + kJose + "\\system.jpg", 64, 48, {40, 40, 200});
  ASSERT_TRUE(SetFileAttributesW((L"Bilder-Jos\u00e9\\hidden.jpg"), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW((L"Bilder-Jos\u00e9\\system.jpg"), FILE_ATTRIBUTE_SYSTEM));
  writeFile("diary.txt",
            dumpOf({{"2008/04/25 14:05", "Summer", {"summer.jpg", "hidden.jpg", "system.jpg"}}}));

  // The picture folder is typed with a "/", which stays; the backslash is added after it.
  // The output folders are typed with a backslash at the end, which goes before the test.
  const ProgramRun run =
      runJotfeed(answerLines({"diary.txt", "Bilder-" + kJose + "/", "y", "feeds\\", "out\\", "", "",
                              "80", "n", "n", "n", "n", "n", "y", ""}));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(answerShown(run.output, "Location of incoming image directory --> "),
            "OK: Bilder-" + kJose + "/\\");
  EXPECT_NE(run.output.find("Images found: 1\r\nMissing images: 2\r\n"), std::string::npos)
      << run.output;
  const std::string pictures = "Bilder-" + kJose + "/\\";
  EXPECT_EQ(readFile("failedimages.txt"), "Summer 2008/04/25 14:05 [1]\r\n" + pictures +
                                              "hidden.jpg\r\n\r\n"
                                              "Summer 2008/04/25 14:05 [1]\r\n" +
                                              pictures + "system.jpg\r\n\r\n\r\n");
  EXPECT_NE(run.output.find("Error (404) on: " + pictures +
                            "hidden.jpg\r\nError (404) on: " + pictures + "system.jpg\r\n"),
            std::string::npos)
      << run.output;

  // "summer.jpg" is the picture Windows finds as "SUMMER.JPG".
  EXPECT_EQ(readFile("out\\2008\\04\\summer-1.jpg"), readFile("Bilder-" + kJose + "\\SUMMER.JPG"));
  EXPECT_EQ(jpegSize("out\\2008\\04\\t-summer-1.jpg"), (PictureSize{80, 60}));
  EXPECT_FALSE(fileExists("out\\2008\\04\\summer-2.jpg"));
}

TEST(WindowsRun, TakesAnOutputFolderNamedBeyondAscii) {
  TempDir dir;
  makeFolderUnlessThere("Ausgabe " + kJose);
  makeFolderUnlessThere("in");
  writeTestJpeg("in\\a.jpg", 8, 8, {0, 0, 0});
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {}}}));
  const std::string out = "Ausgabe " + kJose;
  const ProgramRun run = runJotfeed(answerLines(
      {"diary.txt", "in", "n", out, out + "\\", "", "", "80", "n", "n", "n", "n", "n", "y", ""}));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(answerShown(run.output, "Output directory for RSS files -->"), "OK: Ausgabe " + kJose);
  EXPECT_NE(run.output.find("Wrote to Ausgabe " + kJose + "\\000101010000-*.xml\r\n"),
            std::string::npos)
      << run.output;
  InputFile feed("Ausgabe " + kJose + "\\000101010000-1.xml");
  char buffer[5];
  EXPECT_EQ(std::string(buffer, feed.read(buffer, sizeof buffer)), "<?xml");
}

// A path read byte by byte: a folder answered in UTF-8 and a picture name the dump holds in
// Windows-1252 (and the other way round) make one path, which names the picture.
TEST(WindowsRun, FindsAPictureWhosePathMixesUtf8AndWindows1252) {
  struct Case {
    std::string folderAnswer, pictureInDump;
  };
  const Case cases[] = {{"Jos\xC3\xA9", "caf\xE9.jpg"}, {"Jos\xE9", "caf\xC3\xA9.jpg"}};
  for (const Case& c : cases) {
    TempDir dir;
    makeFolderUnlessThere(kJose);
    makeFolderUnlessThere("feeds");
    makeFolderUnlessThere("out");
    writeTestJpeg(kJose + "\\caf\xC3\xA9.jpg", 64, 48, {200, 40, 40});  // José\café.jpg
    writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Caf\xE9", {c.pictureInDump}}}));
    const ProgramRun run =
        runJotfeed(answerLines({"diary.txt", c.folderAnswer, "y", "feeds", "out", "", "", "80", "n",
                                "n", "n", "n", "n", "y", ""}));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Images found: 1\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Missing images"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Error (404)"), std::string::npos) << run.output;
    EXPECT_EQ(readFile("out\\2008\\04\\cafe-1.jpg"), readFile(kJose + "\\caf\xC3\xA9.jpg"));
    EXPECT_TRUE(isPlainFile("out\\2008\\04\\t-cafe-1.jpg"));
  }
}

// Windows drops blanks and points at the end of a name only when it is the last one of a path:
// the answers lose them before they are tested, so that the files made in the folders work.
TEST(WindowsRun, PathAnswersLoseTheirTrailingBlanksAndPoints) {
  TempDir dir;
  makeFolderUnlessThere("in");
  makeFolderUnlessThere("feeds");
  makeFolderUnlessThere("out");
  writeTestJpeg("in\\a.jpg", 8, 8, {0, 0, 0});
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {"a.jpg"}}}));
  const ProgramRun run = runJotfeed(answerLines({"diary.txt. ", "in. ", "n", "feeds ", "\"out.\" ",
                                                 "", "", "80", "n", "n", "n", "n", "n", "y", ""}));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(answerShown(run.output, "Location of OKU diary dump --> "), "OK: diary.txt");
  EXPECT_EQ(answerShown(run.output, "Location of incoming image directory --> "), "OK: in\\");
  EXPECT_EQ(answerShown(run.output, "Output directory for RSS files -->"), "OK: feeds");
  EXPECT_EQ(answerShown(run.output, "Output directory for image files -->"), "OK: out");
  EXPECT_TRUE(fileExists("feeds\\000101010000-1.xml"));
  EXPECT_TRUE(fileExists("out\\2008\\04\\one-1.jpg"));
}

// The usual answers of these runs, with the dump, the incoming folder and the output folders
// given.
std::string answersWith(const std::string& dump, const std::string& incoming,
                        const std::string& feeds, const std::string& pictures) {
  return answerLines(
      {dump, incoming, "n", feeds, pictures, "", "", "80", "n", "n", "n", "n", "n", "y", ""});
}

// Runs the program with JOTFEED_THREADS set to `threads`.
ProgramRun runWithThreads(int threads, const std::string& input) {
  SetEnvironmentVariableA("JOTFEED_THREADS", std::to_string(threads).c_str());
  ProgramRun run = runJotfeed(input);
  SetEnvironmentVariableA("JOTFEED_THREADS", nullptr);
  return run;
}

std::wstring wide(const std::string& utf8) {
  std::wstring result(utf8.size(), L'\0');
  result.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                          static_cast<int>(result.size()))));
  return result;
}

// A name Windows takes for a device is a missing picture and no dump: the run neither reads
// a serial port nor copies the null device.
TEST(WindowsRun, DeviceNamesAreMissingPicturesAndNoDump) {
  TempDir dir;
  makeFolderUnlessThere("in");
  makeFolderUnlessThere("feeds");
  makeFolderUnlessThere("out");
  writeTestJpeg("in\\fine.jpg", 64, 48, {200, 40, 40});
  const std::vector<std::string> devices = {"COM1.jpg", "AUX.png",  "NUL.jpg",    "CON.jpg",
                                            "prn.gif",  "Lpt1.jpg", "conin$.jpg", "CLOCK$.png"};
  std::vector<std::string> pictures = devices;
  pictures.push_back("fine.jpg");
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Summer", pictures}}));

  const ProgramRun run = runJotfeed(answerLines(
      {"diary.txt", "in", "y", "feeds", "out", "", "", "80", "n", "n", "n", "n", "n", "y", ""}));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Images found: 1\r\nMissing images: 8\r\n"), std::string::npos)
      << run.output;
  std::string notFound;
  for (const std::string& device : devices) {
    notFound += "Error (404) on: in\\" + device + "\r\n";
  }
  EXPECT_NE(run.output.find(notFound), std::string::npos) << run.output;
  std::vector<std::string> written;
  for (const FolderItem& item : listFolder("out\\2008\\04")) {
    written.push_back(item.name);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"summer-9.jpg", "t-summer-9.jpg"}));

  // As the dump's own name, with or without a folder, an extension, blanks and points.
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Summer", {}}}));
  for (const std::string answer : {"COM1", "nul", "CON.txt", "aux . ", "in\\PRN\\diary.txt"}) {
    const ProgramRun named = runJotfeed(answerLines({answer}));
    EXPECT_EQ(named.output, kBanner + "Location of OKU diary dump --> Error: File not found!\r\n")
        << answer;
    EXPECT_EQ(named.exitStatus, 1) << answer;
  }
}

// Folders given with the "\\?\" prefix, which Windows takes as they are written, work as any
// others: incoming pictures, feeds and copies, with one thread and with several, also where an
// entry's date names its folder with "." and "/".
TEST(WindowsRun, TakesFoldersGivenWithTheLongPathPrefix) {
  TempDir dir;
  const std::string prefixed = "\\\\?\\" + dir.path() + "\\";
  makeFolderUnlessThere("in");
  writeTestJpeg("in\\a.jpg", 64, 48, {200, 40, 40});
  writeTestJpeg("in\\b.jpg", 48, 64, {40, 40, 200});
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "One", {"a.jpg", "b.jpg"}},
                                 {"2008/04/26 14:05", "Two", {"a.jpg"}},
                                 {"2008/./27 14:05", "Three", {"b.jpg"}}}));
  for (const int threads : {1, 2}) {
    const std::string run = std::to_string(threads);
    makeFolderUnlessThere("feeds-" + run);
    makeFolderUnlessThere("out-" + run);
    const ProgramRun done =
        runWithThreads(threads, answersWith(prefixed + "diary.txt", prefixed + "in",
                                            prefixed + "feeds-" + run, prefixed + "out-" + run));
    ASSERT_EQ(done.exitStatus, 0) << done.output;
    const std::string month = "out-" + run + "\\2008\\04\\";
    EXPECT_EQ(readFile(month + "one-1.jpg"), readFile("in\\a.jpg")) << threads;
    EXPECT_EQ(readFile(month + "one-2.jpg"), readFile("in\\b.jpg")) << threads;
    EXPECT_EQ(readFile(month + "two-1.jpg"), readFile("in\\a.jpg")) << threads;
    EXPECT_EQ(jpegSize(month + "t-one-2.jpg"), (PictureSize{60, 80})) << threads;
    EXPECT_EQ(jpegSize(month + "t-two-1.jpg"), (PictureSize{80, 60})) << threads;
    EXPECT_EQ(readFile("out-" + run + "\\2008\\three-1.jpg"), readFile("in\\b.jpg")) << threads;
    EXPECT_EQ(jpegSize("out-" + run + "\\2008\\t-three-1.jpg"), (PictureSize{60, 80})) << threads;
    EXPECT_TRUE(fileExists("feeds-" + run + "\\000101010000-1.xml")) << threads;
  }
}

// Removes `folder` with all it holds, at any depth: `folder` has the "\\?\" prefix.
void removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW item;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &item);
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &item)) {
    const std::wstring name = item.cFileName;
    if (name != L"." && name != L"..") {
      const std::wstring path = folder + L"\\" + name;
      if ((item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        removeTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    }
  }
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// The manifest the program carries, as text; empty when it has none.
std::string manifestOf(const std::string& program) {
  const HMODULE module = LoadLibraryExW(wide(program).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    return "";
  }
  std::string text;
  if (const HRSRC found = FindResourceA(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
      found != nullptr) {
    if (const HGLOBAL loaded = LoadResource(module, found); loaded != nullptr) {
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
  }
  FreeLibrary(module);
  return text;
}

// Paths longer than the 260 characters of old work without any prefix: the program says that
// it knows them, and a run in folders that deep writes all it writes elsewhere.
TEST(WindowsRun, WorksInFoldersDeeperThanTheOldPathLimit) {
  EXPECT_NE(manifestOf(JOTFEED_BINARY).find(">true</longPathAware>"), std::string::npos)
      << manifestOf(JOTFEED_BINARY);

  TempDir dir;
  std::string deep = dir.path();
  for (char letter = 'a'; letter <= 'e'; ++letter) {
    deep += "\\" + std::string(60, letter);
    makeFolderUnlessThere(deep);
  }
  // The test itself reads and removes through the prefix: the C runtime stops at the limit.
  const std::string prefixed = "\\\\?\\" + deep;
  struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { removeTree(wide(path)); }
  } removed{"\\\\?\\" + dir.path() + "\\" + std::string(60, 'a')};
  makeFolderUnlessThere(deep + "\\in");
  writeTestJpeg(prefixed + "\\in\\a.jpg", 64, 48, {200, 40, 40});
  writeFile(prefixed + "\\diary.txt", dumpOf({{"2008/04/25 14:05", "One", {"a.jpg"}}}));

  for (const int threads : {1, 2}) {
    const std::string feeds = "\\feeds-" + std::to_string(threads);
    const std::string out = "\\out-" + std::to_string(threads);
    makeFolderUnlessThere(deep + feeds);
    makeFolderUnlessThere(deep + out);
    const ProgramRun run = runWithThreads(
        threads, answersWith(deep + "\\diary.txt", deep + "\\in", deep + feeds, deep + out));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::string month = out + "\\2008\\04\\";
    EXPECT_GT((deep + month + "t-one-1.jpg").size(), 300u);
    EXPECT_EQ(readFile(prefixed + month + "one-1.jpg"), readFile(prefixed + "\\in\\a.jpg"))
        << threads;
    EXPECT_EQ(jpegSize(prefixed + month + "t-one-1.jpg"), (PictureSize{80, 60})) << threads;
    EXPECT_NE(readFile(prefixed + feeds + "\\000101010000-1.xml").find("one-1.jpg"),
              std::string::npos)
        << threads;
  }
}

// Pictures that are the thumbnails of the pictures before them, where no thumbnail can be
// made: with one thread each is removed before its name is looked up, and so is missing.
// With several, the run may have it open to look at it just as the worker removes it; it must
// still be gone, and every byte the same as with one thread.
TEST(WindowsRun, FailedThumbnailsAreGoneWhateverTheThreads) {
  constexpr int kPictures = 100;
  std::vector<DumpEntry> entries;
  for (int i = 1; i <= kPictures; ++i) {
    const std::string title = "E" + std::to_string(i);
    entries.push_back({"2008/04/15 12:00",
                       title,
                       {"b" + std::to_string(i) + ".jpg", "t-e" + std::to_string(i) + "-1.jpg"}});
  }
  const auto runWith = [&](int threads) {
    const std::string folder = "threads-" + std::to_string(threads);
    makeDirs(folder + "\\out\\2008\\04");
    makeDirs(folder + "\\feeds");
    for (int i = 1; i <= kPictures; ++i) {
      writeFile(folder + "\\out\\2008\\04\\b" + std::to_string(i) + ".jpg", "not a picture\r\n");
    }
    writeFile(folder + "\\diary.txt", dumpOf(entries));
    SetCurrentDirectoryA(folder.c_str());
    const ProgramRun run =
        runWithThreads(threads, answersWith("diary.txt", "out\\2008\\04", "feeds", "out"));
    SetCurrentDirectoryA("..");
    return std::make_pair(run, snapshotTree(folder));
  };

  TempDir dir;
  const auto [one, oneTree] = runWith(1);
  ASSERT_EQ(one.exitStatus, 0) << one.output;
  ASSERT_NE(one.output.find("Error (404) on: out\\2008\\04\\t-e" + std::to_string(kPictures) +
                            "-1.jpg\r\n"),
            std::string::npos)
      << one.output;
  for (const int threads : {2, 8}) {
    const auto [many, manyTree] = runWith(threads);
    EXPECT_EQ(many.exitStatus, one.exitStatus) << threads << " threads";
    EXPECT_EQ(many.output, one.output) << threads << " threads";
    ASSERT_EQ(manyTree.size(), oneTree.size()) << threads << " threads";
    for (const auto& [path, item] : oneTree) {
      const auto found = manyTree.find(path);
      ASSERT_NE(found, manyTree.end()) << path << " missing with " << threads << " threads";
      EXPECT_EQ(found->second.size, item.size) << path << " with " << threads << " threads";
      EXPECT_EQ(found->second.hash, item.hash) << path << " with " << threads << " threads";
    }
  }
}

TEST(WindowsRun, TakesTheUsageQuestionAsWindowsProgramsDo) {
  TempDir dir;
  const ProgramRun help = runJotfeed("", {"--help"});
  for (const std::string argument : {"/?", "-?"}) {
    const ProgramRun run = runJotfeed("", {argument});
    EXPECT_EQ(run.output, help.output) << argument;
    EXPECT_EQ(run.exitStatus, 0) << argument;
  }
}

}  // namespace
}  // namespace jotfeed
