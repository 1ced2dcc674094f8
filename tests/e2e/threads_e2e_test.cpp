// The same conversions run with one, two and eight thumbnail threads: every console byte, the
// exit status and every file written must be the same, also where a name depends on a
// thumbnail still being made and where the run ends in the trap halfway through the export.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"
#include "support/tree_snapshot.h"

namespace jotfeed {
namespace {

// A dump of `entries`, each showing its pictures.
std::string galleryDump(std::vector<DumpEntry> entries) {
  for (DumpEntry& entry : entries) {
    entry.body = "**PIX**\r\n";
  }
  return dumpOf(entries);
}

// Pictures of every kind the library reads, a few large enough to keep a worker busy, and
// broken ones.
void writePictures() {
  makeDirs("in");
  writeTestJpeg("in/big.jpg", gradientPixels(1600, 1200));
  writeTestJpeg("in/small.jpg", 640, 480, {200, 40, 40});
  writeProgressiveJpeg("in/progressive.jpg", 640, 480, {10, 10, 10});
  writeCmykJpeg("in/cmyk.jpg", 400, 300, 0, 200, 200, 0);
  writeGreyJpeg("in/grey.jpg", 1000, 3, 128);
  writeAlphaPng("in/alpha.png", 480, 640, {40, 90, 200}, 100);
  writeTestPng("in/deep.png", gradientPixels(900, 600), /*sixteenBit=*/true, /*interlaced=*/true);
  writePalettePng("in/palette.png", 333, 1000, {250, 200, 0});
  writeTransparentGif("in/map.gif", 1000, 333, {20, 160, 60});
  writeAnimatedGif("in/anim.gif", 120, 90, {{255, 0, 0}, {0, 0, 255}});
  writeTestJpeg("in/cut.jpg", gradientPixels(1600, 1200));
  truncateFile("in/cut.jpg", readFile("in/cut.jpg").size() / 2);
  writeFile("in/text.jpg", "not a picture\r\n");
  writeFile("in/empty.png", "");
}

// Entries whose names depend on thumbnails just asked for: "T X" is taken by the base test
// exactly when the thumbnail "t-x-1.jpg" was written; "T Broken" is free when its picture's
// thumbnail could not be made.
std::vector<DumpEntry> entries() {
  const std::vector<std::string> every = {
      "big.jpg",   "small.jpg", "progressive.jpg", "cmyk.jpg",   "grey.jpg",
      "alpha.png", "deep.png",  "palette.png",     "map.gif",    "anim.gif",
      "cut.jpg",   "text.jpg",  "empty.png",       "missing.jpg"};
  std::vector<DumpEntry> list;
  for (int month = 1; month <= 3; ++month) {
    const std::string date = "2008/0" + std::to_string(month) + "/15 12:00";
    list.push_back({date, "X", {"big.jpg"}});
    list.push_back({date, "T X", {"small.jpg"}});
    list.push_back({date, "Broken", {"cut.jpg"}});
    list.push_back({date, "T Broken", {"big.jpg", "text.jpg"}});
    list.push_back({date, "Every kind", every});
    list.push_back({date, "T Every kind", {"big.jpg"}});
    list.push_back({date, "T T Every kind", {"alpha.png"}});
  }
  return list;
}

std::string answers() {
  return answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", "/p/", "80", "n", "n", "n",
                      "n", "n", "y", ""});
}

struct Outcome {
  ProgramRun run;
  TreeSnapshot tree;
};

// Sets up a fresh folder with `prepare`, runs the program there with `threads` threads and
// takes what it left.
Outcome runWith(int threads, const std::function<void()>& prepare) {
  const std::filesystem::path home = std::filesystem::current_path();
  const std::string folder = "threads-" + std::to_string(threads);
  makeDirs(folder);
  std::filesystem::current_path(folder);
  prepare();
  setenv("JOTFEED_THREADS", std::to_string(threads).c_str(), 1);
  Outcome outcome{runJotfeed(answers()), {}};
  unsetenv("JOTFEED_THREADS");
  outcome.tree = snapshotTree(".");
  std::filesystem::current_path(home);
  return outcome;
}

void expectSameOutcomes(const std::function<void()>& prepare, int exitStatus) {
  TempDir dir;
  const Outcome one = runWith(1, prepare);
  ASSERT_EQ(one.run.exitStatus, exitStatus) << one.run.output;
  for (const int threads : {2, 8}) {
    const Outcome many = runWith(threads, prepare);
    EXPECT_EQ(many.run.exitStatus, one.run.exitStatus) << threads << " threads";
    EXPECT_EQ(many.run.output, one.run.output) << threads << " threads";
    EXPECT_EQ(many.run.errors, one.run.errors) << threads << " threads";
    ASSERT_EQ(many.tree.size(), one.tree.size()) << threads << " threads";
    for (const auto& [path, item] : one.tree) {
      const auto found = many.tree.find(path);
      ASSERT_NE(found, many.tree.end()) << path << " missing with " << threads << " threads";
      EXPECT_EQ(found->second.kind, item.kind) << path;
      EXPECT_EQ(found->second.size, item.size) << path << " with " << threads << " threads";
      EXPECT_EQ(found->second.hash, item.hash) << path << " with " << threads << " threads";
    }
  }
}

// A setting the program does not take as it stands is said in one line on standard error, with
// the number used instead; the run itself is what it would be.
TEST(ThumbnailThreads, ASettingThatIsNotTakenIsSaid) {
  TempDir dir;
  const ProgramRun plain = runJotfeed("");
  for (const std::string setting : {"abc", "0", "100", "4"}) {
    setenv("JOTFEED_THREADS", setting.c_str(), 1);
    const ProgramRun run = runJotfeed("");
    unsetenv("JOTFEED_THREADS");
    EXPECT_EQ(run.output, plain.output) << setting;
    EXPECT_EQ(run.exitStatus, plain.exitStatus) << setting;
    if (setting == "4") {
      EXPECT_EQ(run.errors, "");
      continue;
    }
    const std::string start =
        "jotfeed: JOTFEED_THREADS=\"" + setting + "\" is not a whole number from 1 to 64; using ";
    EXPECT_TRUE(run.errors.starts_with(start)) << run.errors;
    EXPECT_TRUE(run.errors.ends_with(" threads\r\n") || run.errors.ends_with(" thread\r\n"))
        << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  }
  EXPECT_EQ(plain.errors, "");
}

TEST(ThumbnailThreads, EveryByteIsTheOneThreadRuns) {
  expectSameOutcomes(
      [] {
        writePictures();
        makeDirs("feeds");
        makeDirs("pictures");
        writeFile("diary.txt", galleryDump(entries()));
      },
      0);
}

TEST(ThumbnailThreads, RunEndingInTheTrapMidExportLeavesWhatOneThreadLeaves) {
  expectSameOutcomes(
      [] {
        writePictures();
        makeDirs("feeds");
        makeDirs("pictures");
        // The fourth month's folder cannot be made: a file has its name.
        makeDirs("pictures/2008");
        writeFile("pictures/2008/04", "in the way");
        std::vector<DumpEntry> list = entries();
        list.push_back({"2008/04/01 00:00", "Blocked", {"small.jpg"}});
        list.push_back({"2008/05/01 00:00", "Never", {"small.jpg"}});
        writeFile("diary.txt", galleryDump(list));
      },
      2);
}

// `text` with every `from` replaced by `to`, and without the feeds' publication dates, whose
// days of the week follow the month.
std::string respelled(std::string text,
                      const std::vector<std::pair<std::string, std::string>>& as) {
  for (const auto& [from, to] : as) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  for (std::size_t at = text.find("<pubDate>"); at != std::string::npos;
       at = text.find("<pubDate>", at)) {
    text.erase(at, text.find("</pubDate>", at) + 10 - at);
  }
  return text;
}

// A month folder reached by two spellings (through a doubled separator or a ".", or through a
// month folder that is a link to another) is one folder: with any number of threads the run
// chooses the names, and sees the pending thumbnails, that it does when every entry spells the
// folder one way. The entries take turns at the spellings, and "T X" is free exactly when the
// thumbnail "t-x-1.jpg" of the broken picture before it was not written.
TEST(ThumbnailThreads, AMonthFolderReachedByTwoSpellingsIsOneFolder) {
  struct Case {
    const char* what;
    std::string first;   // the dates of one spelling, up to the day
    std::string second;  // the dates of the other
    std::vector<std::pair<std::string, std::string>> asFirst;  // the second spelling respelled
  };
  const Case cases[] = {
      {"separators", "20//x04/", "20/.x04/", {{"20/.x04/", "20//x04/"}, {"20/./04", "20///04"}}},
      {"link", "2008/04/", "2008/05/", {{"2008/05", "2008/04"}}},
  };
  for (const Case& c : cases) {
    const auto prepare = [&c](bool twoSpellings) {
      return [&c, twoSpellings] {
        writePictures();
        makeDirs("feeds");
        makeDirs("pictures/2008/04");
        std::filesystem::create_directory_symlink("04", "pictures/2008/05");
        const std::string a = c.first;
        const std::string b = twoSpellings ? c.second : c.first;
        writeFile("diary.txt", galleryDump({{a + "10 12:00", "X", {"cut.jpg"}},
                                            {b + "11 12:00", "T X", {"small.jpg"}},
                                            {b + "12 12:00", "X", {"big.jpg", "text.jpg"}},
                                            {a + "13 12:00", "X", {"small.jpg"}},
                                            {a + "14 12:00", "T X", {"big.jpg"}},
                                            {b + "15 12:00", "X", {"alpha.png"}},
                                            {b + "16 12:00", "T X", {"map.gif"}}}));
      };
    };
    SCOPED_TRACE(c.what);
    expectSameOutcomes(prepare(true), 0);

    TempDir dir;
    const Outcome two = runWith(1, prepare(true));
    std::filesystem::rename("threads-1", "two");
    const Outcome one = runWith(1, prepare(false));
    ASSERT_EQ(one.run.exitStatus, 0) << one.run.output;
    EXPECT_EQ(respelled(two.run.output, c.asFirst), one.run.output);
    EXPECT_EQ(two.tree.size(), one.tree.size());
    for (const auto& [path, item] : one.tree) {
      const auto found = two.tree.find(path);
      ASSERT_NE(found, two.tree.end()) << path << " missing with two spellings";
      if (path == "diary.txt") {
        continue;  // its dates are spelled two ways
      }
      if (path.starts_with("feeds/") && item.kind == 'f') {
        EXPECT_EQ(respelled(readFile("two/" + path), c.asFirst),
                  respelled(readFile("threads-1/" + path), {}))
            << path;
      } else {
        EXPECT_EQ(found->second.kind, item.kind) << path;
        EXPECT_EQ(found->second.hash, item.hash) << path << " with two spellings";
      }
    }
  }
}

}  // namespace
}  // namespace jotfeed
