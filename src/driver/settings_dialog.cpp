#include "driver/settings_dialog.h"

#include <optional>

#include "base/run_errors.h"
#include "convert/picture_prefix.h"
#include "intake/date_stamp.h"
#include "platform/file_system.h"
#include "platform/path_question.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// One trailing separator is dropped before the test, so "out/" and "out" name the same
// folder; an empty answer or a lone separator names none.
std::string withoutSeparatorAtEnd(std::string answer) {
  if (!answer.empty() && answer.back() == kPathSeparator) {
    answer.pop_back();
  }
  return answer;
}

bool isFolder(const std::string& answer) {
  const std::string dir = withoutSeparatorAtEnd(answer);
  return !dir.empty() && isDirectory(dir);
}

std::int32_t askThumbSize(Console& console) {
  console.printPrompt("Thumbnail Size (pixels/largest dimension) -->");
  const std::int32_t size = wholeNumber(console.readAnswer());
  if (size < 1 || size > 1000) {
    console.printLine("Using default size of 80");
    return kDefaultThumbSize;
  }
  return size;
}

}  // namespace

RunSettings askRunSettings(Console& console, const EntryTable& entries,
                           const std::string& incomingImageDir) {
  RunSettings settings;
  settings.pictures.incomingImageDir = incomingImageDir;
  settings.feedDir = askOutputDir(console, "Output directory for RSS files -->");
  settings.pictures.imageDir = askOutputDir(console, "Output directory for image files -->");
  settings.range = askDateRange(console, entries);

  console.printPrompt("Remote Location of images (prefix) -->");
  settings.imagePrefix = withFolderSlash(console.readAnswer());
  console.printLine("OK: " + settings.imagePrefix);
  console.printLine("");

  settings.pictures.thumbSize = askThumbSize(console);
  console.printLine("");

  console.printLine("Exclusions/Inclusions");
  settings.audience.includeBlist1 = askSwitch(console, "  Include **BLIST1**? ", "y", true);
  settings.audience.includeBlist2 = askSwitch(console, "  Include **BLIST2**? ", "y", true);
  settings.audience.includeOkuOnly = askSwitch(console, "  Include **OKUONLY**? ", "y", true);
  settings.audience.includeAdultYouth =
      askSwitch(console, "  Include **ADULT/YOUTH**? ", "y", true);
  settings.audience.includeUserDirectives =
      askSwitch(console, "  Include other **USER** Directives? ", "y", true);
  console.printLine("");
  settings.stripLinks = askSwitch(console, "  Strip all internal (OKU) links? ", "n", false);

  console.printLine("");
  console.printLine("Ready? Press any key to start!");
  console.waitForKey();
  return settings;
}

std::string askOutputDir(Console& console, std::string_view prompt) {
  const std::optional<std::string> answer =
      askPath(console, prompt, [](const std::string& typed) { return isFolder(typed); });
  if (!answer) {
    throw EarlyEnd("Error: Output directory does not exist");
  }
  std::string dir = withoutSeparatorAtEnd(*answer);
  console.printLine("OK: " + dir);
  dir += kPathSeparator;
  console.printLine("");
  return dir;
}

DateRange askDateRange(Console& console, const EntryTable& entries) {
  console.printLine("Enter date range to include (blank for all)");
  console.printLine("Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"");
  console.printPrompt("-->");
  const DateRange range = parseDateRange(console.readAnswer());
  console.printLine("Processing entries between " + range.start + " and " + range.end);
  int count = 0;
  for (int number = 1; number <= entries.highestNumber(); ++number) {
    if (stampInRange(entries.entry(number).date, range.start, range.end)) {
      ++count;
    }
  }
  console.printLine("Entries in this date range: " + numberText(count));
  console.printLine("");
  return range;
}

bool askSwitch(Console& console, std::string_view prompt, std::string_view decidingKey,
               bool value) {
  console.printPrompt(prompt);
  const bool result = lowerCase(console.waitForKey()) == decidingKey ? value : !value;
  console.printLine(result ? "Yes" : "No");
  return result;
}

}  // namespace jotfeed
