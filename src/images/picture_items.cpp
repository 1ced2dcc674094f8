/*
 * Cuts a picture list into items in one pass from left to right, each round skipping blanks,
 * taking a quoted or plain item and moving past the next comma. A file name is then cut from a
 * single item by its slashes.
 */
#include "images/picture_items.h"

#include "text/text.h"

namespace jotfeed {

std::vector<std::string> splitPictureItems(std::string_view imageList) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    while (at < imageList.size() && imageList[at] == ' ') {
      ++at;
    }
    std::size_t comma;
    if (at < imageList.size() && imageList[at] == '"') {
      // A quoted item keeps its commas; an unclosed quote runs to the end of the list.
      const std::size_t close = imageList.find('"', at + 1);
      if (close == std::string_view::npos) {
        items.emplace_back(imageList.substr(at + 1));
        break;
      }
      items.emplace_back(imageList.substr(at + 1, close - at - 1));
      // Text between the closing quote and the next comma is dropped.
      comma = imageList.find(',', close + 1);
    } else {
      comma = imageList.find(',', at);
      std::string_view item = imageList.substr(
          at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
      while (!item.empty() && item.back() == ' ') {
        item.remove_suffix(1);
      }
      items.emplace_back(item);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    // After a trailing comma this equals the list's size, and the next round adds an empty item:
    // "a," gives "a" and "".
    at = comma + 1;
  }
  return items;
}

std::string pictureFileName(std::string_view item) {
  return trimBlanks(textPiece(item, "/", 4));
}

}  // namespace jotfeed
