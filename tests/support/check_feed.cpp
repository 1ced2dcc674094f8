/*
 * Builds a shell command for a Python script, runs it through a pipe and turns its exit status
 * into the result. Without texts, the same path is taken but --texts is left out. Paths and stamps
 * are shell-quoted, while item texts travel as hexadecimal.
 */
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
      // Closes the quoted run, adds an escaped quote and reopens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string hexDigits(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would give a negative index without the cast; 0xC3
    // gives "c3".
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

}  // namespace

std::string checkFeed(const std::string& path, const std::vector<std::string>& stamps) {
  return checkFeedTexts(path, stamps, {});
}

std::string checkFeedTexts(const std::string& path, const std::vector<std::string>& stamps,
                           const std::vector<ItemText>& texts) {
  // The feed reader is the distribution's package, installed for the system interpreter.
  std::string command =
      "/usr/bin/python3 " +
      shellQuoted(std::string(JOTFEED_SOURCE_DIR) + "/tests/support/check_feed.py") + " " +
      shellQuoted(path);
  for (const std::string& stamp : stamps) {
    command += " " + shellQuoted(stamp);
  }
  if (!texts.empty()) {
    command += " --texts";
    for (const ItemText& item : texts) {
      // An empty text would be no argument at all to the shell's word splitting: quoted.
      command += " '" + hexDigits(item.title) + "' '" + hexDigits(item.descriptionPart) + "'";
    }
  }
  // popen captures standard output only, so error messages must be merged into it to reach the
  // report.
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
  // WEXITSTATUS has meaning only after a normal exit, hence the order of these tests.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return report.empty() ? "the feed check failed" : report;
  }
  // Output of a successful run is dropped, since callers read any text as a failure.
  return "";
}

}  // namespace jotfeed
