// The picture prefix: where the picture tree will be published, the folder every picture
// address is built in.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

// The prefix with one "/" added when it ends inside a folder's name (its last character is an
// ASCII letter or digit, "-", "_", "." or "~"), so "https://example.org/diary" gives addresses
// under "https://example.org/diary/". An empty prefix (addresses relative to the feed) and one
// ending in "/" or any other character ("=", "?", "\") stand as typed.
std::string withFolderSlash(std::string_view prefix);

}  // namespace jotfeed
