/*
 * Runs withFolderSlash over a table of prefixes, with rows for each kind of ending: name
 * characters, a slash, nothing at all, query signs, a backslash, a blank and a byte beyond ASCII.
 */
#include "convert/picture_prefix.h"

#include <string_view>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

TEST(WithFolderSlash, EndsAPrefixThatStopsInsideAFolderName) {
  struct Case {
    std::string_view prefix, folder;
  };
  // The last row ends in byte 0xA9, the second half of a UTF-8 character. It lies outside the
  // ASCII ranges, so no slash is added.
  const Case cases[] = {
      {"https://blog.example.net/okufan", "https://blog.example.net/okufan/"},
      {"https://blog.example.net/okufan/", "https://blog.example.net/okufan/"},
      {"", ""},
      {"/photos", "/photos/"},
      {"photos", "photos/"},
      {"https://example.org/v1.2", "https://example.org/v1.2/"},
      {"https://example.org/~me", "https://example.org/~me/"},
      {"https://example.org/a_b-9", "https://example.org/a_b-9/"},
      {"https://example.org/show?file=", "https://example.org/show?file="},
      {"https://example.org/show?", "https://example.org/show?"},
      {"C:\\pictures\\", "C:\\pictures\\"},
      {"https://example.org/x ", "https://example.org/x "},
      {"https://example.org/caf\xC3\xA9", "https://example.org/caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withFolderSlash(c.prefix), c.folder) << "prefix \"" << c.prefix << '"';
  }
}

}  // namespace
}  // namespace jotfeed
