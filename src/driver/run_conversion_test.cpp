#include "driver/run_conversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"
#include "support/fake_image_library.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

const std::string kDumpPrompt = "Location of OKU diary dump --> ";

// A scripted console whose printLine fails for every line that begins with `failingStart`, as
// a console fails whose output has been closed. An empty start fails no line.
class FailingConsole : public ScriptedConsole {
 public:
  FailingConsole(std::vector<std::string> replies, std::string failingStart)
      : ScriptedConsole(std::move(replies)), failingStart_(std::move(failingStart)) {}

  void printLine(std::string_view text) override {
    if (!failingStart_.empty() && text.starts_with(failingStart_)) {
      ++failures_;
      throw RunFailure("console output failed");
    }
    ScriptedConsole::printLine(text);
  }

  int failures() const { return failures_; }

 private:
  std::string failingStart_;
  int failures_ = 0;
};

TEST(RunConversion, StatusAndLastLinesFollowHowTheRunStopped) {
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    std::string failingStart;
    int status;
    std::string transcript;
    int failures;
  };
  const Case cases[] = {
      {"an expected problem",
       {"missing.txt"},
       "",
       1,
       kBanner + kDumpPrompt + "Error: File not found!\r\n",
       0},
      // Nothing more is printed after the failing "Error: " line, not even the trap lines.
      {"the console failing at the \"Error: \" line",
       {"missing.txt"},
       "Error: ",
       2,
       kBanner + kDumpPrompt,
       1},
      {"input ending", {}, "", 2, kBanner + kDumpPrompt + trapLines(0), 0},
      {"the console failing in the banner",
       {},
       "Info at: ",
       2,
       "JOTFEED - This utility converts OKU page dumps into RSS feeds and\r\n"
       "          renames / reformats images as well\r\n"
       "\r\n" +
           trapLines(0),
       1},
      // The trap stops quietly at its first line the console cannot print.
      {"input ending and the console failing in the trap",
       {},
       "Error: ",
       2,
       kBanner + kDumpPrompt,
       1},
      {"input ending and the console failing late in the trap",
       {},
       "Premature EOF?",
       2,
       kBanner + kDumpPrompt + "Error: Unexpected failure\r\nMost recent entry: 0\r\n",
       1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FailingConsole console(c.replies, c.failingStart);
    FakeImageLibrary images;
    EXPECT_EQ(runConversion(console, images), c.status) << c.what;
    EXPECT_EQ(console.transcript(), c.transcript) << c.what;
    EXPECT_EQ(console.failures(), c.failures) << c.what;
  }
}

}  // namespace
}  // namespace jotfeed
