/*
 * Goes over the arguments twice: first for a request for usage or version, which ends the reading
 * at once, then for unknown options and file names.
 */
#include "driver/command_line.h"

#include "platform/console.h"

namespace jotfeed {

CommandLine readCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  for (const std::string_view argument : arguments) {
    if (asksForUsage(argument)) {
      line.action = CommandLine::Action::kUsage;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
  }
  std::vector<std::string_view> names;
  for (const std::string_view argument : arguments) {
    if (isOption(argument)) {
      line.action = CommandLine::Action::kWrong;
      line.complaint = "jotfeed: unknown option '" + std::string(argument) + "'";
      return line;
    }
    names.push_back(argument);
  }
  // Names are counted after the loop, so an unknown option is reported ahead of a surplus name: "a
  // b -x" complains about "-x".
  if (names.size() >= 2) {
    line.action = CommandLine::Action::kWrong;
    line.complaint = "jotfeed: one file name at most, the diary dump";
  } else if (names.size() == 1) {
    line.dumpPath = std::string(names.front());
  }
  return line;
}

}  // namespace jotfeed
