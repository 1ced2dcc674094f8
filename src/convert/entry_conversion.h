// The texts one entry gives its feed item. The steps run in a fixed order: the body first
// (audience rules, then the date range, then the links), the title, and, once the entry's
// pictures are exported, the description. The body is taken over by each step in turn and
// edited where it stands, so that a long body is held about once while it is converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/run_settings.h"
#include "convert/text_cleaning.h"
#include "images/entry_pictures.h"
#include "intake/diary_entry.h"

namespace jotfeed {

// The body of an entry dated `date` with its audience markers removed and its links cleaned, or
// nothing when the entry is left out: for a kind of marker not included, or a date outside the
// range.
std::optional<std::string> cleanEntryBody(std::string body, std::string_view date,
                                          const RunSettings& settings);

// The item's title: the entry's title without tags, escaped.
std::string itemTitle(std::string_view title);

// The item's publication date: the entry's date stamp as a feed date, cleaned and escaped as a
// title is, so that a malformed date cannot make the feed file unreadable.
std::string itemPubDate(std::string_view date);

// The item's description: the cleaned body with its markup codes expanded, escaped.
std::string itemDescription(std::string cleanedBody, const EntryPictures& pictures,
                            std::string_view imagePrefix);

// What itemDescription gives, handed to `write` piece by piece instead of held whole.
void writeItemDescription(std::string cleanedBody, const EntryPictures& pictures,
                          std::string_view imagePrefix, const TextSink& write);

}  // namespace jotfeed
