// Whole runs that share a picture tree with another run of the program at the same time, and
// pictures that cannot be copied for reasons of their own: nothing may be lost, overwritten or
// end the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

extern char** environ;

namespace jotfeed {
namespace {

// A dump of `entries` entries of one day and title, each showing `pictures`.
std::string galleryDump(int entries, const std::string& title,
                        const std::vector<std::string>& pictures) {
  return dumpOf(
      std::vector<DumpEntry>(entries, {"2008/04/25 14:05", title, pictures, "**PIX**\r\n"}));
}

std::string answersFor(const std::string& dump, const std::string& feeds) {
  return answerLines(
      {dump, "in", "n", feeds, "pictures", "", "/p/", "80", "n", "n", "n", "n", "n", "y", ""});
}

// Starts the program with `answers` as its standard input and `output` as its standard output.
pid_t startJotfeed(const std::string& answers, const std::string& output) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, answers.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = JOTFEED_BINARY;
  char* argv[] = {program.data(), nullptr};
  pid_t child = -1;
  const int status = posix_spawn(&child, program.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  return status == 0 ? child : -1;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// The copy names a feed file points at, in order.
std::vector<std::string> copiesNamedIn(const std::string& feed) {
  const std::string text = readFile(feed);
  const std::string opener = "a href=&quot;/p/2008/04/";
  std::vector<std::string> names;
  for (std::size_t at = text.find(opener); at != std::string::npos;
       at = text.find(opener, at + 1)) {
    const std::size_t start = at + opener.size();
    names.push_back(text.substr(start, text.find("&quot;", start) - start));
  }
  return names;
}

TEST(SharedPictureTree, TwoRunsAtOnceLoseNothing) {
  TempDir dir;
  makeDirs("in");
  makeDirs("pictures");
  writeTestJpeg("in/a.jpg", 64, 48, {200, 40, 40});
  writeTestJpeg("in/b.jpg", 48, 64, {40, 40, 200});
  // Both runs name every picture after the same title in the same month, into a tree that
  // does not even hold the year folder yet.
  constexpr int kEntries = 1000;
  const std::map<std::string, std::string> runs = {{"a", "a.jpg"}, {"b", "b.jpg"}};
  std::vector<pid_t> children;
  for (const auto& [run, picture] : runs) {
    makeDirs(run + "-feeds");
    writeFile(run + "-diary.txt", galleryDump(kEntries, "Same Day", {picture}));
    writeFile(run + "-answers.txt", answersFor(run + "-diary.txt", run + "-feeds"));
  }
  for (const auto& [run, picture] : runs) {
    children.push_back(startJotfeed(run + "-answers.txt", run + "-output.txt"));
  }
  for (const pid_t child : children) {
    ASSERT_GT(child, 0);
    EXPECT_EQ(exitStatusOf(child), 0);
  }

  std::set<std::string> everyCopy;
  for (const auto& [run, picture] : runs) {
    const std::string source = readFile("in/" + picture);
    const std::vector<std::string> copies = copiesNamedIn(run + "-feeds/000101010000-1.xml");
    EXPECT_EQ(copies.size(), static_cast<std::size_t>(kEntries)) << run;
    for (const std::string& copy : copies) {
      EXPECT_TRUE(everyCopy.insert(copy).second) << copy << " named by both runs";
      EXPECT_TRUE(readFile("pictures/2008/04/" + copy) == source) << run << ": " << copy;
      EXPECT_GT(jpegSize("pictures/2008/04/t-" + copy).width, 0) << run << ": t-" << copy;
    }
  }
  // Nothing else: every file is a copy of one run or the thumbnail of one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("pictures/2008/04"), {}),
            2 * 2 * kEntries);
}

TEST(SharedPictureTree, PicturesThatCannotBeCopiedForTheirOwnReasonsAreMissing) {
  TempDir dir;
  makeDirs("in");
  makeDirs("pictures");
  makeDirs("feeds");
  writeTestJpeg("in/good.jpg", 64, 48, {200, 40, 40});
  // "picture-1." and the extension make a name of 256 bytes.
  const std::string longName = "x." + std::string(246, 'e');
  writeTestJpeg("in/" + longName, 64, 48, {200, 40, 40});
  std::vector<std::string> pictures = {longName, "good.jpg"};
  bool unreadable = false;
  if (geteuid() != 0) {
    writeTestJpeg("in/locked.jpg", 64, 48, {200, 40, 40});
    std::filesystem::permissions("in/locked.jpg", std::filesystem::perms::none);
    unreadable = true;
  } else if (access("/proc/sys/vm/compact_memory", F_OK) == 0 &&
             access("/proc/sys/vm/compact_memory", R_OK) != 0) {
    // A regular file that not even a process allowed everything can open for reading.
    std::filesystem::create_symlink("/proc/sys/vm/compact_memory", "in/locked.jpg");
    unreadable = true;
  }
  if (unreadable) {
    pictures.push_back("locked.jpg");
  }
  writeFile("diary.txt", galleryDump(1, "Picture", pictures));
  const ProgramRun run = runJotfeed(answersFor("diary.txt", "feeds"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output,
              ::testing::EndsWith("Processing: Picture [2008/04/25 14:05]\r\n"
                                  "Error (404) on: in/" +
                                  longName + "\r\n" +
                                  (unreadable ? "Error (404) on: in/locked.jpg\r\n" : "") +
                                  "\r\nComplete!\r\nWrote to feeds/000101010000-*.xml\r\n"
                                  "\r\nEntries written: 1 of 1\r\nFeed files written: 1\r\n"
                                  "Pictures copied: 1 (not found: " +
                                  (unreadable ? "2" : "1") + ")\r\n"));
  const std::vector<std::string> expected = {"404", "picture-2.jpg"};
  std::vector<std::string> named = copiesNamedIn("feeds/000101010000-1.xml");
  EXPECT_EQ(std::vector<std::string>(named.begin(), named.begin() + 2), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("pictures/2008/04"), {}), 2);
}

}  // namespace
}  // namespace jotfeed
