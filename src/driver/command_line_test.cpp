/*
 * Sends a table of argument lists through readCommandLine and compares all three fields of each
 * result, so a path or complaint that should be unset is noticed too.
 */
#include "driver/command_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

using Action = CommandLine::Action;

TEST(ReadCommandLine, HelpOrVersionWinsThenOptionsThenOneFileName) {
  const std::string unknownX = "jotfeed: unknown option '-x'";
  const std::string twoNames = "jotfeed: one file name at most, the diary dump";
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::string> dumpPath;
    std::string complaint;
  };
  // The order of precedence shows in pairs: "--version -h" and "-h --version" each follow their
  // first argument, while "-x a b --help" still asks for usage. With two unknown options the first
  // is named. A lone "-" counts as an option, not as a file name.
  const Case cases[] = {
      {{}, Action::kRun, std::nullopt, ""},
      {{"diary.txt"}, Action::kRun, "diary.txt", ""},
      {{"my diary.txt"}, Action::kRun, "my diary.txt", ""},
      {{"--help"}, Action::kUsage, std::nullopt, ""},
      {{"-h"}, Action::kUsage, std::nullopt, ""},
      {{"-x", "a", "b", "--help"}, Action::kUsage, std::nullopt, ""},
      {{"a", "--version"}, Action::kVersion, std::nullopt, ""},
      {{"--version", "-h"}, Action::kVersion, std::nullopt, ""},
      {{"-h", "--version"}, Action::kUsage, std::nullopt, ""},
      {{"-x"}, Action::kWrong, std::nullopt, unknownX},
      {{"a", "-x", "--frob"}, Action::kWrong, std::nullopt, unknownX},
      {{"a", "b", "-x"}, Action::kWrong, std::nullopt, unknownX},
      {{"-"}, Action::kWrong, std::nullopt, "jotfeed: unknown option '-'"},
      {{"-v"}, Action::kWrong, std::nullopt, "jotfeed: unknown option '-v'"},
      {{"a", "b"}, Action::kWrong, std::nullopt, twoNames},
      {{"a", "b", "c"}, Action::kWrong, std::nullopt, twoNames},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string_view argument : c.arguments) {
      // Brackets mark where each argument ends, so a failure with "[my diary.txt]" cannot be
      // mistaken for one with two names.
      shown += " [" + std::string(argument) + "]";
    }
    const CommandLine line = readCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.dumpPath, c.dumpPath) << shown;
    EXPECT_EQ(line.complaint, c.complaint) << shown;
  }
}

}  // namespace
}  // namespace jotfeed
