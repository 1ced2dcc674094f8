// Reads a written feed file with a real XML parser and a real feed reader
// (tests/support/check_feed.py), so that a feed is known to be usable, not only byte-equal.
#pragma once

#include <string>
#include <vector>

namespace jotfeed {

// The empty text when `path` is well-formed XML and an RSS 2.0 feed with one item per stamp
// ("YYYY/MM/DD HH:MM", in item order) whose publication date reads as that stamp; otherwise
// what is wrong.
std::string checkFeed(const std::string& path, const std::vector<std::string>& stamps);

// What a feed reader must show of one item: its title, and a text within its description, both
// as UTF-8.
struct ItemText {
  std::string title;
  std::string descriptionPart;
};

// As checkFeed, and each item's title and description as the reader gives them hold `texts`.
std::string checkFeedTexts(const std::string& path, const std::vector<std::string>& stamps,
                           const std::vector<ItemText>& texts);

}  // namespace jotfeed
