/*
 * Checks how the thread setting is read, and that ThumbnailQueue shows the same output and leaves
 * the same files whether thumbnails are made within add() or on workers. A fake image library
 * holds every thumbnail at a gate, so a test decides when work may finish and can look at the
 * console while jobs are pending. The queue tests run once per thread count. The gate must be open
 * before anything waits for a thumbnail, or that wait never ends.
 */
#include "images/thumbnail_queue.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_image_library.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// A setting that is not taken as it stands is said so, with the number used instead.
TEST(ChooseThumbnailThreads, TakesAWholeNumberFromOneOnElseTheCores) {
  struct Case {
    const char* setting;
    unsigned cores;
    int expected;
    bool noticed;
  };
  // Leading zeros are accepted, so "008" is 8. Numbers over the limit give 64 but are still
  // noticed: the twenty nines stop accumulating at 99, which avoids overflow. Zero and text that
  // is not all digits fall back to the cores, while a null or empty setting does so without a
  // notice.
  const Case cases[] = {
      {nullptr, 2, 2, false}, {"1", 8, 1, false},     {"8", 2, 8, false},
      {"64", 1, 64, false},   {"008", 2, 8, false},   {"", 4, 4, false},
      {"65", 1, 64, true},    {"100", 2, 64, true},   {"99999999999999999999", 2, 64, true},
      {"0", 4, 4, true},      {"000", 1, 1, true},    {"x", 4, 4, true},
      {"abc", 2, 2, true},    {"3x", 4, 4, true},     {" 3", 4, 4, true},
      {"-3", 4, 4, true},     {nullptr, 0, 1, false}, {nullptr, 200, 64, false},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from null, so a missing setting gets a label for the failure
    // messages.
    const std::string shown = c.setting == nullptr ? "(none)" : c.setting;
    const int threads = chooseThumbnailThreads(c.setting, c.cores);
    EXPECT_EQ(threads, c.expected) << shown << " with " << c.cores << " cores";
    const std::string notice = threadSettingNotice(c.setting, threads);
    EXPECT_EQ(notice.empty(), !c.noticed) << shown << ": " << notice;
    if (c.noticed) {
      EXPECT_EQ(notice, "jotfeed: JOTFEED_THREADS=\"" + shown +
                            "\" is not a whole number from 1 to 64; using " +
                            std::to_string(c.expected) +
                            (c.expected == 1 ? " thread" : " threads"));
    }
  }
}

// A fake library whose thumbnails wait until the test opens the gate, in every library made
// from it.
class GatedImageLibrary : public FakeImageLibrary {
 public:
  void open() {
    {
      // The flag changes under the mutex so that a thread between its check and its wait cannot
      // miss the notification. The gate stays open from then on.
      const std::lock_guard lock(gate_->mutex);
      gate_->open = true;
    }
    gate_->opened.notify_all();
  }

  bool writeJpegThumbnail(const PictureFile& picture, NewFile& target, int longestSide) override {
    std::unique_lock lock(gate_->mutex);
    gate_->opened.wait(lock, [&] { return gate_->open; });
    // Unlocked before writing, so that workers let through the gate can write at the same time.
    lock.unlock();
    return inner_->writeJpegThumbnail(picture, target, longestSide);
  }
  std::unique_ptr<ImageLibrary> makeAnother(PictureMemory&) const override {
    auto other = std::make_unique<GatedImageLibrary>();
    // Sharing the gate lets open() on the fixture's library release the workers, each of which
    // uses a library made here.
    other->gate_ = gate_;
    other->inner_ = inner_->sibling();
    return other;
  }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  // Sizes and records of the library the test set up.
  std::unique_ptr<FakeImageLibrary> inner_ = sibling();
};

class ThumbnailQueueTest : public ::testing::TestWithParam<int> {
 protected:
  NewFile claim(const std::string& name) { return *NewFile::create(name); }

  TempDir dir;
  ScriptedConsole console;
  GatedImageLibrary images;
};

TEST_P(ThumbnailQueueTest, LinesWaitForTheThumbnailsBeforeThem) {
  const int threads = GetParam();
  images.setSize("b.jpg", {640, 480});
  std::optional<ThumbnailQueue> queue;
  queue.emplace(console, images, threads);
  if (threads == 1) {
    images.open();  // made at once on this thread: nothing may wait
  }
  FolderNames& names = queue->folder(".");
  auto add = [&](const std::string& picture) {
    // The picture carries a path and no bytes; the file is created before add(), which needs it
    // open.
    queue->add(names, "t-" + picture, claim("t-" + picture), {picture, {}}, 80);
  };
  Console& out = queue->console();
  out.printLine("first");
  add("a.jpg");
  out.printLine("after a");
  add("b.jpg");
  add("c.jpg");
  out.printLine("after c");
  // Three jobs stay below the limit of three per worker (6 with two threads), so add() returned
  // although the gate is shut. The check must not end the test early: destroying the queue joins
  // workers that would still be waiting at the gate.
  if (threads > 1) {
    // Nothing after the first thumbnail shows while it is being made.
    EXPECT_EQ(console.transcript(), "first\r\n");
    images.open();
  }
  queue->finishAll();
  // Only b.jpg was given a size, so a.jpg and c.jpg fail, and each notice comes before the line
  // printed after its add().
  EXPECT_EQ(console.transcript(),
            "first\r\n"
            "Error: Could not generate thumb for a.jpg\r\n"
            "after a\r\n"
            "Error: Could not generate thumb for c.jpg\r\n"
            "after c\r\n");
  // The names learn each outcome: a thumbnail written is a plain file, one not written is gone.
  EXPECT_FALSE(names.has("t-a.jpg"));
  EXPECT_TRUE(names.hasPlainFileStartingWith("t-b.jpg"));
  EXPECT_FALSE(names.has("t-c.jpg"));
  EXPECT_FALSE(fileExists("t-a.jpg"));
  EXPECT_EQ(readFile("t-b.jpg"), "thumbnail 80x60 of b.jpg\r\n");
  EXPECT_FALSE(fileExists("t-c.jpg"));
}

TEST_P(ThumbnailQueueTest, EndingMakesEveryThumbnailAskedFor) {
  images.setSize("a.jpg", {10, 10});
  images.open();
  {
    ThumbnailQueue queue(console, images, GetParam());
    FolderNames& names = queue.folder(".");
    // Forty jobs exceed the limit even with eight workers (24), so add() also has to wait for
    // earlier thumbnails along the way.
    for (int i = 0; i < 40; ++i) {
      const std::string name = "t-" + std::to_string(i) + ".jpg";
      queue.add(names, name, claim(name), {"a.jpg", {}}, 8);
    }
  }
  // Read only after the queue's scope has ended: finishAll() is not called, so it is the
  // destructor that lets the workers empty the waiting list and joins them.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(readFile("t-" + std::to_string(i) + ".jpg"), "thumbnail 8x8 of a.jpg\r\n") << i;
  }
}

// One thread takes the path without workers; two and eight take the worker path with a low and a
// higher limit on pending jobs.
INSTANTIATE_TEST_SUITE_P(Threads, ThumbnailQueueTest, ::testing::Values(1, 2, 8));

}  // namespace
}  // namespace jotfeed
