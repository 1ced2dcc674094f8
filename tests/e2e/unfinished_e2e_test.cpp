// Runs that end early or short of resources: a copy that outgrows the file size limit or
// fills the disk ends the run in the trap without leaving anything half-made, and a run whose
// threads the system refuses goes on without them. POSIX only: the limits are the system's.
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "support/tree_snapshot.h"
#include "support/whole_pictures.h"

namespace jotfeed {
namespace {

using ::testing::EndsWith;
using ::testing::IsEmpty;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers reserve more address space than any limit
#else
constexpr bool kSanitized = false;
#endif

std::string answers() {
  return answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", "/p/", "80", "n", "n", "n",
                      "n", "n", "y", ""});
}

// Six entries of two small pictures each, then `last` entries with the big picture and a small
// one. Returns the size of the big picture.
std::size_t writeRun(int last) {
  makeDirs("in");
  makeDirs("feeds");
  makeDirs("pictures");
  std::vector<DumpEntry> entries;
  for (int i = 1; i <= 6; ++i) {
    const std::string a = "a" + std::to_string(i) + ".jpg";
    const std::string b = "b" + std::to_string(i) + ".png";
    const auto shade = static_cast<std::uint8_t>(i * 30);
    writeTestJpeg("in/" + a, 640, 480, {shade, 40, 40});
    writeTestPng("in/" + b, 300, 200, {40, shade, 40});
    entries.push_back(
        {"2008/04/1" + std::to_string(i) + " 12:00", "Day " + std::to_string(i), {a, b}});
  }
  writeTestJpeg("in/big.jpg", gradientPixels(2000, 1500), 100);
  for (int i = 0; i < last; ++i) {
    entries.push_back({"2008/05/01 12:00", "Big " + std::to_string(i), {"a1.jpg", "big.jpg"}});
  }
  writeFile("diary.txt", dumpOf(entries));
  return readFile("in/big.jpg").size();
}

ProgramRun runWithThreads(int threads, const ProcessLimits& limits) {
  setenv("JOTFEED_THREADS", std::to_string(threads).c_str(), 1);
  ProgramRun run = runJotfeedWithLimits(answers(), limits);
  unsetenv("JOTFEED_THREADS");
  return run;
}

// The pictures whose copy is there without its thumbnail and that no notice names.
std::vector<std::string> thumbnailsLostSilently(const std::string& output) {
  std::vector<std::string> lost;
  for (const auto& item : std::filesystem::recursive_directory_iterator("pictures")) {
    const std::string name = item.path().filename().string();
    if (!item.is_regular_file() || name.starts_with("t-")) {
      continue;
    }
    const std::string copy = item.path().string();
    const std::string thumbnail = (item.path().parent_path() / ("t-" + name)).string();
    const bool named =
        output.find(printedPaths("Error: Could not generate thumb for " + copy + "\r\n")) !=
        std::string::npos;
    if (!fileExists(thumbnail.substr(0, thumbnail.size() - 4) + ".jpg") && !named) {
      lost.push_back(copy);
    }
  }
  return lost;
}

TEST(UnfinishedPictures, CopyBeyondTheFileSizeLimitLeavesNothingHalfMade) {
  TreeSnapshot oneThread;
  for (const int threads : {1, 4}) {
    TempDir dir;
    const std::size_t big = writeRun(1);
    const ProgramRun run = runWithThreads(threads, {static_cast<long long>(big / 2), 0, 0});
    EXPECT_EQ(run.exitStatus, 2) << threads << " threads\n" << run.output;
    EXPECT_THAT(run.output, EndsWith(trapLines(7))) << threads << " threads";
    EXPECT_THAT(halfMadePictures("pictures", "in"), IsEmpty()) << threads << " threads";
    // The copy cut off and its thumbnail, reserved before the copy began, are gone; every
    // picture before them is there whole, as one thread leaves them.
    EXPECT_FALSE(fileExists("pictures/2008/05/big-0-2.jpg"));
    EXPECT_FALSE(fileExists("pictures/2008/05/t-big-0-2.jpg"));
    EXPECT_TRUE(fileExists("pictures/2008/05/t-big-0-1.jpg"));
    const TreeSnapshot tree = snapshotTree("pictures");
    if (threads == 1) {
      oneThread = tree;
      EXPECT_EQ(tree.size(), 3u + 6u * 2u + 6u * 2u + 2u) << "folders, copies and thumbnails";
    } else {
      EXPECT_EQ(tree.size(), oneThread.size()) << threads << " threads";
      for (const auto& [path, item] : oneThread) {
        ASSERT_TRUE(tree.count(path)) << path << " missing with " << threads << " threads";
        EXPECT_EQ(tree.at(path).hash, item.hash) << path;
      }
    }
  }
}

TEST(UnfinishedPictures, FullDiskLeavesNothingHalfMadeAndNamesEveryLostThumbnail) {
  for (const int threads : {1, 4}) {
    TempDir dir;
    writeRun(3);
    // A picture folder of its own size: room for the small pictures, not for the big ones.
    if (mount("jotfeed-test", "pictures", "tmpfs", 0, "size=700k") != 0) {
      GTEST_SKIP() << "a small disk needs root (a tmpfs mount)";
    }
    const ProgramRun run = runWithThreads(threads, {});
    EXPECT_THAT(halfMadePictures("pictures", "in"), IsEmpty()) << threads << " threads";
    if (run.exitStatus == 0) {
      // Completed: it ran out of room only for thumbnails, and says which it lost.
      EXPECT_THAT(thumbnailsLostSilently(run.output), IsEmpty()) << threads << " threads";
    } else {
      EXPECT_EQ(run.exitStatus, 2) << threads << " threads\n" << run.output;
      EXPECT_THAT(run.output, EndsWith(trapLines(9))) << threads << " threads";
    }
    EXPECT_EQ(umount2("pictures", MNT_DETACH), 0);
  }
}

// Black and white noise: a small PNG whose thumbnail, at the picture's own size, is four times
// larger than the picture.
TestPixels noisePixels(int side) {
  TestPixels pixels{side, side, 1, {}};
  pixels.bytes.resize(static_cast<std::size_t>(side) * side);
  std::mt19937 random(7);
  for (std::uint8_t& value : pixels.bytes) {
    value = (random() & 1) != 0 ? 255 : 0;
  }
  return pixels;
}

TEST(UnfinishedPictures, ThumbnailsBeyondTheFileSizeLimitAreRemovedAndNamed) {
  std::string oneThread;
  for (const int threads : {1, 4}) {
    TempDir dir;
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
    writeTestPng("in/noise.png", noisePixels(400));
    writeTestJpeg("in/calm.jpg", 400, 300, {90, 120, 200});
    std::vector<DumpEntry> entries;
    for (int i = 1; i <= 3; ++i) {
      entries.push_back({"2008/06/0" + std::to_string(i) + " 12:00",
                         "Day " + std::to_string(i),
                         {"noise.png", "calm.jpg"}});
    }
    writeFile("diary.txt", dumpOf(entries));
    ASSERT_LT(readFile("in/noise.png").size(), 64u << 10);
    setenv("JOTFEED_THREADS", std::to_string(threads).c_str(), 1);
    const ProgramRun run =
        runJotfeedWithLimits(answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", "/p/",
                                          "400", "n", "n", "n", "n", "n", "y", ""}),
                             {64 << 10, 0, 0});
    unsetenv("JOTFEED_THREADS");
    // Every copy fits, no noise thumbnail does: the run completes and names each one it lost.
    EXPECT_EQ(run.exitStatus, 0) << threads << " threads\n" << run.output;
    for (const char* copy : {"pictures/2008/06/day-1-1.png", "pictures/2008/06/day-2-1.png",
                             "pictures/2008/06/day-3-1.png"}) {
      EXPECT_TRUE(fileExists(copy)) << copy;
      EXPECT_NE(run.output.find(printedPaths(std::string("Error: Could not generate thumb for ") +
                                             copy + "\r\n")),
                std::string::npos)
          << copy << " with " << threads << " threads\n"
          << run.output;
    }
    EXPECT_TRUE(fileExists("pictures/2008/06/t-day-1-2.jpg"));
    EXPECT_THAT(halfMadePictures("pictures", "in"), IsEmpty()) << threads << " threads";
    EXPECT_THAT(thumbnailsLostSilently(run.output), IsEmpty()) << threads << " threads";
    if (threads == 1) {
      oneThread = run.output;
    } else {
      EXPECT_EQ(run.output, oneThread) << threads << " threads";
    }
  }
}

TEST(UnfinishedPictures, RefusedThreadsLeaveTheRunAsOneThreadMakesIt) {
  struct Case {
    const char* name;
    ProcessLimits limits;
  };
  // Each worker's stack takes 8 MB of address space: 64 do not fit in 400 MB. A limit of one
  // process for the user refuses every thread, the interruption watcher's too.
  const Case cases[] = {
      {"address space", {0, 400000LL << 10, 0}},
      {"processes", {0, 0, 1}},
  };
  for (const Case& c : cases) {
    if (c.limits.addressSpaceBytes > 0 && kSanitized) {
      continue;
    }
    if (c.limits.processes > 0 && geteuid() == 0) {
      continue;  // root is not held to a process limit
    }
    TempDir dir;
    writeRun(1);
    const ProgramRun one = runWithThreads(1, {});
    ASSERT_EQ(one.exitStatus, 0) << one.output;
    const TreeSnapshot oneTree = snapshotTree("pictures");
    std::filesystem::remove_all("pictures");
    makeDirs("pictures");
    const ProgramRun limited = runWithThreads(64, c.limits);
    EXPECT_EQ(limited.exitStatus, 0) << c.name << "\n" << limited.output << limited.errors;
    EXPECT_EQ(limited.output, one.output) << c.name;
    const TreeSnapshot tree = snapshotTree("pictures");
    EXPECT_EQ(tree.size(), oneTree.size()) << c.name;
    for (const auto& [path, item] : oneTree) {
      ASSERT_TRUE(tree.count(path)) << path << " missing: " << c.name;
      EXPECT_EQ(tree.at(path).hash, item.hash) << path << ": " << c.name;
    }
  }
}

}  // namespace
}  // namespace jotfeed
