/*
 * Chains the cleaning and markup functions into the texts of a feed item. cleanEntryBody decides
 * whether the entry stays and gives the body that itemDescription or writeItemDescription later
 * expands; the first is built on the second, so the held and the streamed description cannot
 * differ.
 */
#include "convert/entry_conversion.h"

#include <utility>

#include "convert/audience_rules.h"
#include "convert/markup_codes.h"
#include "intake/date_stamp.h"

namespace jotfeed {

std::optional<std::string> cleanEntryBody(std::string body, std::string_view date,
                                          const RunSettings& settings) {
  // Each step takes the body over from the one before, and gives back what it let go of
  // before the next one makes its copy.
  AudienceResult audience = applyAudienceRules(std::move(body), settings.audience);
  if (!audience.keep) {
    return std::nullopt;
  }
  if (!stampInRange(date, settings.range.start, settings.range.end)) {
    return std::nullopt;
  }
  std::string cleaned = absolutizeLinks(std::move(audience.body));
  cleaned = replaceForumLinks(std::move(cleaned));
  // Comes after absolutizeLinks, so a link such as "/diary/1" already has its full address when
  // the internal links are looked for.
  if (settings.stripLinks) {
    cleaned = stripInternalLinks(std::move(cleaned));
  }
  return cleaned;
}

std::string itemTitle(std::string_view title) {
  // Tags go first: once escaped, their angle brackets would no longer mark them as tags.
  return escapeXml(stripTags(title));
}

std::string itemPubDate(std::string_view date) {
  return escapeXml(pubDateText(date));
}

std::string itemDescription(std::string cleanedBody, const EntryPictures& pictures,
                            std::string_view imagePrefix) {
  std::string description;
  writeItemDescription(std::move(cleanedBody), pictures, imagePrefix,
                       [&](std::string_view piece) { description += piece; });
  return description;
}

void writeItemDescription(std::string cleanedBody, const EntryPictures& pictures,
                          std::string_view imagePrefix, const TextSink& write) {
  writeEscapedXml(expandMarkupCodes(std::move(cleanedBody), pictures, imagePrefix), write);
}

}  // namespace jotfeed
