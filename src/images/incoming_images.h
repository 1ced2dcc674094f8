// The incoming picture folder: the question, the probe for pictures and, when confirmed, the
// count of found and missing pictures with the "failedimages.txt" report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// Asks for the folder and checks it; returns it ending in the path separator. Throws EarlyEnd
// when it holds no pictures.
std::string checkIncomingImages(Console& console, const EntryTable& entries);

// The items of a picture list: quoted items keep their commas, blanks before an item and after
// an unquoted one are dropped; an empty list is one empty item.
std::vector<std::string> splitPictureItems(std::string_view imageList);

// The file name of one picture-list item: its fourth "/" piece without surrounding blanks.
std::string pictureFileName(std::string_view item);

}  // namespace jotfeed
