// One entry converted by the feed writer's own conversion steps, on fuzzed switches, pictures,
// prefix, title and body: audience rules, link clean-up, markup expansion and escaping. Whatever
// the input, the title and description written into the feed are feed text: UTF-8 without controls.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_settings.h"
#include "convert/entry_conversion.h"
#include "fuzz_check.h"
#include "images/entry_pictures.h"

namespace {

// Takes the text up to the next byte 0 (or the rest) off the front of `input`.
std::string_view takeField(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view field = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return field;
}

}  // namespace

// Input: one byte of switches, one byte with the number of pictures (up to 63), then the
// picture names, the folder, the prefix, the title and the body, each ended by byte 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  jotfeed::RunSettings settings;
  settings.audience.includeBlist1 = (data[0] & 1) != 0;
  settings.audience.includeBlist2 = (data[0] & 2) != 0;
  settings.audience.includeOkuOnly = (data[0] & 4) != 0;
  settings.audience.includeAdultYouth = (data[0] & 8) != 0;
  settings.audience.includeUserDirectives = (data[0] & 16) != 0;
  settings.stripLinks = (data[0] & 32) != 0;
  const std::size_t pictureCount = data[1] & 63;
  std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  jotfeed::EntryPictures pictures;
  for (std::size_t j = 0; j < pictureCount; ++j) {
    pictures.exportedNames.emplace_back(takeField(input));
  }
  pictures.folder = takeField(input);
  settings.imagePrefix = takeField(input);
  jotfeed::DiaryEntry entry;
  entry.date = "2008/04/25 14:05";  // inside the whole range the settings start with
  entry.title = takeField(input);
  entry.body = input;

  jotfeed::requireThat(jotfeed::isFeedText(jotfeed::itemTitle(entry.title)));

  std::optional<std::string> cleanedBody =
      jotfeed::cleanEntryBody(entry.body, entry.date, settings);
  if (!cleanedBody) {
    return 0;
  }
  const std::string description =
      jotfeed::itemDescription(std::move(*cleanedBody), pictures, settings.imagePrefix);
  jotfeed::requireThat(jotfeed::isFeedText(description));
  return 0;
}
