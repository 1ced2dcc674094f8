// The incoming picture folder: the question, the probe for pictures and, when confirmed, the
// count of found and missing pictures with the "failedimages.txt" report.
#pragma once

#include <string>

#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// Asks for the folder and checks it; returns it ending in the path separator. Throws EarlyEnd
// when it holds no pictures.
std::string checkIncomingImages(Console& console, const EntryTable& entries);

}  // namespace jotfeed
