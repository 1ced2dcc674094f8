// The settings dialogue: output folders, date range, picture prefix, thumbnail size, the
// include switches, the link switch and the start signal.
#pragma once

#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// The dialogue from the first output folder to the start signal; the incoming picture folder,
// asked before, goes into the settings as it stands.
RunSettings askRunSettings(Console& console, const EntryTable& entries,
                           const std::string& incomingImageDir);

// Asks for an existing folder; returns it ending in the path separator. Throws EarlyEnd with
// "Error: Output directory does not exist" when it is missing.
std::string askOutputDir(Console& console, std::string_view prompt);

// The date range question with its report lines; counts the entries in range.
DateRange askDateRange(Console& console, const EntryTable& entries);

// A yes/no key question: `decidingKey` (lower case) gives `value`, any other key the opposite.
// Echoes "Yes" or "No".
bool askSwitch(Console& console, std::string_view prompt, std::string_view decidingKey,
               bool value);

}  // namespace jotfeed
