// What a run left in a picture tree, checked for anything half-made: after a run that ended
// early, every file there must still be a whole picture.
#pragma once

#include <string>
#include <vector>

namespace jotfeed {

// One line per file under `pictureRoot` that is not whole: a thumbnail ("t-" name) that does
// not decode to the end, or a copy whose bytes are those of no file in `incoming`. Empty when
// every file is whole.
std::vector<std::string> halfMadePictures(const std::string& pictureRoot,
                                          const std::string& incoming);

}  // namespace jotfeed
