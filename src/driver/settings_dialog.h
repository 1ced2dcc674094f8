// The dialogue, every question of the run in the order it is asked: the dump (read at once,
// with its import summary), the incoming picture folder and its check, the output folders, the
// date range, the picture prefix, the thumbnail size, the include switches, the link switch and
// the start signal. An answer that fails its question's test ends the run with its "Error: "
// line; where answers are typed (Console::answersAreTyped), the line is shown and the question
// asked again instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "intake/diary_entry.h"
#include "platform/console.h"

namespace jotfeed {

// Asks for the dump, reads it and prints the import summary. `given`, when there is one (the
// program's argument), answers the first asking as a piped answer of that text would. Sets
// `lastEntryNumber` as readDiaryFile does. Throws EarlyEnd when no plain file is named.
EntryTable askDiaryDump(Console& console, const std::optional<std::string>& given,
                        int& lastEntryNumber);

// Asks for the incoming picture folder and offers the check of the entries' pictures; returns
// the folder ending in the path separator. Throws EarlyEnd when it holds no pictures.
std::string askIncomingDir(Console& console, const EntryTable& entries);

// The dialogue from the first output folder to the start signal; the incoming picture folder,
// asked before, goes into the settings as it stands.
RunSettings askRunSettings(Console& console, const EntryTable& entries,
                           const std::string& incomingImageDir);

// Asks for an existing folder; returns it ending in the path separator. Throws EarlyEnd with
// "Error: Output directory does not exist" when it is missing.
std::string askOutputDir(Console& console, std::string_view prompt);

// The date range question with its report lines; counts the entries in range. Where answers
// are typed, a range that holds no entry is asked again.
DateRange askDateRange(Console& console, const EntryTable& entries);

// A yes/no key question: `decidingKey` (lower case) gives `value`, any other key the opposite.
// Echoes "Yes" or "No".
bool askSwitch(Console& console, std::string_view prompt, std::string_view decidingKey, bool value);

}  // namespace jotfeed
