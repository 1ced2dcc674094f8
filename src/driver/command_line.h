// What the program's arguments ask for: the usage text, the version, or a run, which the one
// file name given, the diary dump, starts with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jotfeed {

struct CommandLine {
  enum class Action { kRun, kUsage, kVersion, kWrong };
  Action action = Action::kRun;
  std::optional<std::string> dumpPath;  // kRun: the file name given, if any
  std::string complaint;                // kWrong: the line that says what is wrong
};

// Reads the arguments after the program's name. "--help" (or another way of asking for the
// usage) or "--version" anywhere wins, the first of them when both are there; otherwise an
// option not known is wrong, and so are two or more file names.
CommandLine readCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace jotfeed
