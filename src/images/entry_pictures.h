// What the export of one entry's pictures hands on to the markup expansion.
#pragma once

#include <string>
#include <vector>

namespace jotfeed {

struct EntryPictures {
  std::vector<std::string> exportedNames;  // one per picture-list item: new file name or "404"
  std::string folder;                      // the entry's year and month as "YYYY/MM"
};

}  // namespace jotfeed
