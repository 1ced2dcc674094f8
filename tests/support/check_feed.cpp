#include "support/check_feed.h"

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace jotfeed {

namespace {

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string checkFeed(const std::string& path, const std::vector<std::string>& stamps) {
  // The feed reader is the distribution's package, installed for the system interpreter.
  std::string command =
      "/usr/bin/python3 " +
      shellQuoted(std::string(JOTFEED_SOURCE_DIR) + "/tests/support/check_feed.py") + " " +
      shellQuoted(path);
  for (const std::string& stamp : stamps) {
    command += " " + shellQuoted(stamp);
  }
  command += " 2>&1";

  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return "cannot start the feed check";
  }
  std::string report;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
    report.append(buffer, got);
  }
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return report.empty() ? "the feed check failed" : report;
  }
  return "";
}

}  // namespace jotfeed
