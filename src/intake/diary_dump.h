// Reading the diary dump into the entry table: the one-pass scan of its lines.
#pragma once

#include <string>
#include <string_view>

#include "intake/diary_entry.h"

namespace jotfeed {

// Reads the dump file at `path` whole. Sets `lastEntryNumber` to each header's number as it is
// read. Throws EarlyEnd for a corrupt dump or a file without any entry header, and RunFailure
// when the file cannot be read or ends before its end marker.
EntryTable readDiaryFile(const std::string& path, int& lastEntryNumber);

// Reads dump bytes already in memory; the same rules and exceptions as readDiaryFile, the
// bytes called `name` where a message names the file.
EntryTable parseDiaryDump(std::string_view bytes, int& lastEntryNumber, std::string_view name);

// True when the line has at least 60 bytes and its last 60 are all "-".
bool isSeparatorLine(std::string_view line);

// The title with every copy of its first 12-byte "**BG" code replaced by one double quote.
std::string dropBackgroundCode(std::string_view rawTitle);

}  // namespace jotfeed
