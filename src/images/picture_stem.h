// The readable part of a picture's name, made from its entry's title in any script.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

// The title's words, lower-cased and joined by "-", at most 40 characters, in UTF-8. The title
// is read as feeds read it (UTF-8, else Windows-1252). Latin letters lose their marks ("é" is
// "e", "ß" is "ss"); letters and digits of other scripts stay, with the marks that sit on
// them; everything else but blanks goes, and each blank becomes one "-". A title of ASCII only
// keeps its lower-case letters, digits and blanks.
std::string makePictureStem(std::string_view title);

}  // namespace jotfeed
