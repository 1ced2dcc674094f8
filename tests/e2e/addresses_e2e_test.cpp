// What the program is for: once the picture tree is published where the prefix says, every
// picture address in the feeds names a file of that tree. Whole runs of the built program, the
// feeds read as text and each address looked up in the picture folder.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace jotfeed {
namespace {

// The text of a feed file's item with the five entities read back.
std::string withoutEntities(std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string plain;
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(at).starts_with(entity)) {
        plain += character;
        at += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      plain += text[at++];
    }
  }
  return plain;
}

// Every src and href value of the HTML the feeds in `folder` carry.
std::vector<std::string> addressesInFeeds(const std::string& folder) {
  std::vector<std::string> addresses;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string html = withoutEntities(readFile(item.path().string()));
    for (const std::string_view attribute : {"src=\"", "href=\""}) {
      for (std::size_t at = html.find(attribute); at != std::string::npos;
           at = html.find(attribute, at + 1)) {
        const std::size_t start = at + attribute.size();
        addresses.push_back(html.substr(start, html.find('"', start) - start));
      }
    }
  }
  return addresses;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The bytes a web server looks up for an address path: every "%" and two hex digits read back.
std::string percentDecoded(std::string_view address) {
  std::string bytes;
  for (std::size_t at = 0; at < address.size(); ++at) {
    if (address[at] == '%' && at + 2 < address.size() && hexValue(address[at + 1]) >= 0 &&
        hexValue(address[at + 2]) >= 0) {
      bytes += static_cast<char>(hexValue(address[at + 1]) * 16 + hexValue(address[at + 2]));
      at += 2;
    } else {
      bytes += address[at];
    }
  }
  return bytes;
}

// Where the picture tree is published for a prefix as the member types it: the folder it names,
// or, for a prefix that ends in a query ("?file="), the prefix itself.
std::string publishedTree(const std::string& prefix) {
  return prefix.ends_with('/') || prefix.ends_with('=') ? prefix : prefix + "/";
}

// The addresses in the feeds of `feeds` that begin with `prefix` and name no file in the
// picture folder `tree` once it is published there. A missing picture's markers ("404" and
// "t-404" in place of the names) are no files and are meant to be none.
std::vector<std::string> addressesOfNoPicture(const std::string& feeds, const std::string& prefix,
                                              const std::string& tree) {
  const std::string published = publishedTree(prefix);
  std::vector<std::string> broken;
  for (const std::string& address : addressesInFeeds(feeds)) {
    if (!address.starts_with(prefix)) {
      continue;
    }
    if (!address.starts_with(published)) {
      broken.push_back(address);
      continue;
    }
    if (address.ends_with("/404") || address.ends_with("/t-404")) {
      continue;
    }
    const std::string file = tree + "/" + percentDecoded(address.substr(published.size()));
    if (!std::filesystem::is_regular_file(file)) {
      broken.push_back(address);
    }
  }
  return broken;
}

// The answers of a whole run with pictures from "in" copied into "pictures" under `prefix`.
std::string answersWithPrefix(const std::string& prefix) {
  return answerLines({"diary.txt", "in", "n", "feeds", "pictures", "", prefix, "80", "n", "n", "n",
                      "n", "n", "y", ""});
}

class AddressRun : public ::testing::Test {
 protected:
  AddressRun() {
    makeDirs("in");
    makeDirs("feeds");
    makeDirs("pictures");
  }

  TempDir dir;
};

// The prefix as typed, with its "/" when it stops inside a folder's name, in the echo and in
// every address.
TEST_F(AddressRun, PrefixEndingInsideAFolderNameGetsItsSlash) {
  writeTestJpeg("in/zoo.jpg", 64, 48, {200, 40, 40});
  writeFile("diary.txt", dumpOf({{"2008/04/25 14:05", "Zoo", {"zoo.jpg"}}}));
  struct Case {
    std::string typed, folder;
  };
  const Case cases[] = {
      {"https://blog.example.net/okufan/", "https://blog.example.net/okufan/"},
      {"https://blog.example.net/okufan", "https://blog.example.net/okufan/"},
      {"", ""},
      {"https://blog.example.net/show?file=", "https://blog.example.net/show?file="},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("pictures");
    makeDirs("pictures");
    const ProgramRun run = runJotfeed(answersWithPrefix(c.typed));
    ASSERT_EQ(run.exitStatus, 0) << c.typed << "\n" << run.output;
    EXPECT_NE(run.output.find("Remote Location of images (prefix) -->OK: " + c.folder + "\r\n"),
              std::string::npos)
        << c.typed << "\n"
        << run.output;
    EXPECT_EQ(addressesInFeeds("feeds"), (std::vector<std::string>{c.folder + "2008/04/t-zoo-1.jpg",
                                                                   c.folder + "2008/04/zoo-1.jpg"}))
        << c.typed;
  }
}

// A diary over several months, with a missing picture, one that cannot be opened and one that
// cannot be decoded.
TEST_F(AddressRun, EveryPictureAddressNamesAFileOfThePublishedTree) {
  writeTestJpeg("in/spring.jpg", 64, 48, {200, 40, 40});
  writeTestPng("in/summer.png", 48, 64, {40, 90, 200});
  writeTransparentGif("in/autumn-g.gif", 60, 20, {20, 160, 60});
  writeTestJpeg("in/winter.jpg", 30, 30, {10, 10, 10});
  // Where the system gives a test no unreadable file, the picture is simply missing.
  makeUnreadableFile("in/locked.jpg");
  writeFile("diary.txt",
            dumpOf({
                {"2008/04/25 14:05", "Spring", {"spring.jpg", "gone.jpg", "summer.png"}},
                {"2008/04/26 09:00", "Spring", {"spring.jpg"}},
                {"2008/07/01 12:00",
                 "Summer",
                 {"summer.png", "locked.jpg", "autumn-g.jpg"},
                 "**PIXRIGHT**Left **PIX1**, full **PIX2FULL**, linked **PIX3LINK**.\r\n"},
                {"2008/10/12 16:05", "Autumn", {"autumn-g.jpg", "gone.jpg"}},
                {"2009/01/02 08:00", "Winter", {"winter.jpg"}},
            }));
  for (const std::string prefix : {"https://photos.example/okufan",
                                   "https://photos.example/okufan/", "/photos", "get?file="}) {
    std::filesystem::remove_all("pictures");
    makeDirs("pictures");
    const ProgramRun run = runJotfeed(answersWithPrefix(prefix));
    ASSERT_EQ(run.exitStatus, 0) << prefix << "\n" << run.output;
    EXPECT_EQ(addressesOfNoPicture("feeds", prefix, "pictures"), std::vector<std::string>{})
        << prefix;
    // The run did copy pictures into four months of two years.
    for (const char* folder :
         {"pictures/2008/04", "pictures/2008/07", "pictures/2008/10", "pictures/2009/01"}) {
      EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
  }
}

// The bundled sample diary, run with its own answers, its prefix typed with and without "/".
TEST(AddressSample, EveryPictureAddressNamesAFileOfThePublishedTree) {
  TempDir dir;
  std::filesystem::copy(std::string(JOTFEED_SOURCE_DIR) + "/examples", "examples",
                        std::filesystem::copy_options::recursive);
  const std::string answers = readFile("examples/answers.txt");
  const std::string bundledPrefix = "https://photos.example/okufan/";
  const std::size_t at = answers.find(bundledPrefix);
  ASSERT_NE(at, std::string::npos) << answers;
  for (const std::string& prefix : {bundledPrefix, std::string("https://photos.example/okufan")}) {
    std::filesystem::remove_all("demo-output");
    makeDirs("demo-output/feeds");
    makeDirs("demo-output/pictures");
    std::filesystem::current_path("demo-output");
    std::string typed = answers;
    typed.replace(at, bundledPrefix.size(), prefix);
    const ProgramRun run = runJotfeed(typed);
    std::filesystem::current_path("..");
    ASSERT_EQ(run.exitStatus, 0) << prefix << "\n" << run.output;
    const std::vector<std::string> addresses = addressesInFeeds("demo-output/feeds");
    EXPECT_GT(std::count_if(addresses.begin(), addresses.end(),
                            [&](const std::string& a) { return a.starts_with(prefix); }),
              10);
    EXPECT_EQ(addressesOfNoPicture("demo-output/feeds", prefix, "demo-output/pictures"),
              std::vector<std::string>{})
        << prefix;
  }
}

}  // namespace
}  // namespace jotfeed
