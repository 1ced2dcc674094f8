#include <gtest/gtest.h>

#include "support/check_feed.h"

namespace jotfeed {

// The feed reader is a Linux program, and a Windows program here can start it but gets
// neither its output nor its exit status: the check is left to the Linux build, and the test
// is reported as skipped once the rest of it has run.
std::string checkFeed(const std::string&, const std::vector<std::string>&) {
  [] { GTEST_SKIP() << "the feed reader check runs in the Linux build only"; }();
  return "";
}

std::string checkFeedTexts(const std::string& path, const std::vector<std::string>& stamps,
                           const std::vector<ItemText>&) {
  return checkFeed(path, stamps);
}

}  // namespace jotfeed
