#include "convert/entry_conversion.h"

#include "convert/audience_rules.h"
#include "convert/markup_codes.h"
#include "convert/text_cleaning.h"
#include "intake/date_stamp.h"

namespace jotfeed {

std::optional<std::string> cleanEntryBody(const DiaryEntry& entry, const RunSettings& settings) {
  AudienceResult audience = applyAudienceRules(entry.body, settings.audience);
  if (!audience.keep) {
    return std::nullopt;
  }
  if (!stampInRange(entry.date, settings.range.start, settings.range.end)) {
    return std::nullopt;
  }
  std::string cleaned = replaceForumLinks(absolutizeLinks(audience.body));
  if (settings.stripLinks) {
    cleaned = stripInternalLinks(cleaned);
  }
  return cleaned;
}

std::string itemTitle(std::string_view title) {
  return escapeXml(stripTags(title));
}

std::string itemPubDate(std::string_view date) {
  return escapeXml(pubDateText(date));
}

std::string itemDescription(std::string_view cleanedBody, const EntryPictures& pictures,
                            std::string_view imagePrefix) {
  return escapeXml(expandMarkupCodes(cleanedBody, pictures, imagePrefix));
}

}  // namespace jotfeed
