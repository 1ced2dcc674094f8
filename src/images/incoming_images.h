// The incoming picture folder: the probe for pictures, and the count of the pictures the
// entries name with the report of those missing ("failedimages.txt").
#pragma once

#include <string>

#include "intake/diary_entry.h"

namespace jotfeed {

// A folder answer as a folder that ends in the separator; an empty answer is the root folder.
std::string incomingFolder(std::string answer);

// True when `dir` (ending in the separator) holds a plain file ending in ".jpg", ".gif" or
// ".png".
bool holdsPictures(const std::string& dir);

struct PictureCount {
  int found = 0;
  int missing = 0;
  std::string missingReport;  // failedimages.txt's text: each missing picture and its entry
};

// Looks up in `dir` every picture named by the entries.
PictureCount countEntryPictures(const EntryTable& entries, const std::string& dir);

// Writes `report` to "failedimages.txt" in the working folder, replacing what was there.
void writeMissingReport(const std::string& report);

}  // namespace jotfeed
