#include "platform/path_question.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/program_text.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

// A path dropped from a file manager arrives quoted, often with a blank after it; the path
// inside is taken only when the answer as typed does not pass.
TEST(AskPath, TakesADroppedPathForThePathItQuotes) {
  TempDir dir;
  const std::string inFolder = "My Diary" + kSep + "dump.txt";
  makeDirs("My Diary");
  writeFile(inFolder, "");
  writeFile("dump.txt", "");
  writeFile("'quoted'", "");
  struct Case {
    std::string answer;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"dump.txt", "dump.txt"},
      {"dump.txt  ", "dump.txt"},
      {"'" + inFolder + "' ", inFolder},
      {"\"" + inFolder + "\"", inFolder},
      {"\"dump.txt\"  ", "dump.txt"},
      {"'quoted'", "'quoted'"},       // a name with quotes that exists is taken as typed
      {"'dump.txt\"", std::nullopt},  // quotes that do not pair stay
      {"'dump.txt", std::nullopt},
      {"''dump.txt''", std::nullopt},  // one pair only
      {"'missing.txt'", std::nullopt},
      {"' dump.txt'", std::nullopt},
      {"''", std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedConsole console({c.answer});
    EXPECT_EQ(
        askPath(console, "Path --> ", [](const std::string& path) { return isPlainFile(path); }),
        c.path)
        << "answer \"" << c.answer << '"';
    EXPECT_EQ(console.transcript(), "Path --> ");
  }
}

}  // namespace
}  // namespace jotfeed
