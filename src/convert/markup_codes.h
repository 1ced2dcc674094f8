// The site's "**" markup codes turned into HTML for a feed item's description.
#pragma once

#include <string>
#include <string_view>

#include "images/entry_pictures.h"

namespace jotfeed {

// The addresses of a picture and of its thumbnail: the prefix and the folder as they are, the
// name with its bytes beyond ASCII percent-encoded.
std::string pictureAddress(std::string_view prefix, const EntryPictures& pictures, int position);
std::string thumbnailAddress(std::string_view prefix, const EntryPictures& pictures, int position);

// Takes the body over and edits it where it stands, as far as the codes allow.
std::string expandMarkupCodes(std::string body, const EntryPictures& pictures,
                              std::string_view prefix);

}  // namespace jotfeed
