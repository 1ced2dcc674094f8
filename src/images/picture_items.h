// The items of an entry's picture list and the file name each one names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jotfeed {

// The items of a picture list: quoted items keep their commas, blanks before an item and after
// an unquoted one are dropped; an empty list is one empty item.
std::vector<std::string> splitPictureItems(std::string_view imageList);

// The file name of one picture-list item: its fourth "/" piece without surrounding blanks.
std::string pictureFileName(std::string_view item);

}  // namespace jotfeed
