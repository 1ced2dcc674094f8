/*
 * Puts the run's questions to the user and turns the answers into an EntryTable and a RunSettings.
 * Path questions share one pattern: askPath yields an optional, and an empty one goes to refuse,
 * which either throws EarlyEnd or returns so that the loop asks again. The dump is read first,
 * because the picture check and the date range count both work on its table. Piped answers are
 * taken in the order of the questions, so moving a question changes which answer it receives.
 */
#include "driver/settings_dialog.h"

#include <optional>

#include "base/run_errors.h"
#include "convert/picture_prefix.h"
#include "images/incoming_images.h"
#include "intake/date_stamp.h"
#include "intake/diary_dump.h"
#include "platform/file_system.h"
#include "platform/path_question.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// An answer failed its question's test: where answers are typed, its line is shown and the
// question is asked again; otherwise the run ends with it.
void refuse(Console& console, const std::string& errorLine) {
  if (!console.answersAreTyped()) {
    // Nothing is printed here: the line travels in the exception, and the console's output ends at
    // the prompt.
    throw EarlyEnd(errorLine);
  }
  console.printLine(errorLine);
}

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
  // A lone separator has become empty by now and fails, so the root folder can't be chosen that
  // way.
  return !dir.empty() && isDirectory(dir);
}

std::int32_t askThumbSize(Console& console) {
  console.printPrompt("Thumbnail Size (pixels/largest dimension) -->");
  // Fractions are rounded before the range test: 99.5 gives 100, while 0.4 gives 0 and falls to
  // the default. Text without a number ends there too.
  const std::int32_t size = wholeNumber(console.readAnswer());
  if (size < 1 || size > 1000) {
    console.printLine("Using default size of 80");
    return kDefaultThumbSize;
  }
  return size;
}

}  // namespace

EntryTable askDiaryDump(Console& console, const std::optional<std::string>& given,
                        int& lastEntryNumber) {
  constexpr std::string_view kPrompt = "Location of OKU diary dump --> ";
  const auto passes = [](const std::string& answer) { return isPlainFile(answer); };
  std::optional<std::string> path;
  if (given) {
    // The prompt is printed although nothing is read, so the output matches that of a piped
    // answer. The given text is used once; a later asking reads from the console.
    console.printPrompt(kPrompt);
    path = pathThatPasses(*given, passes);
  } else {
    path = askPath(console, kPrompt, passes);
  }
  EntryTable table;
  for (;;) {
    // The first asking and the one after a file without entries both lead through this test, so
    // *path isn't read while empty.
    while (!path) {
      refuse(console, "Error: File not found!");
      path = askPath(console, kPrompt, passes);
    }
    console.printLine("OK: " + *path);
    try {
      table = readDiaryFile(*path, lastEntryNumber);
      break;
    } catch (const NotADump& notADump) {
      // A corrupt dump still ends the run; a file with no entry at all was the wrong file.
      refuse(console, notADump.what());
      path = askPath(console, kPrompt, passes);
    }
  }
  console.printLine("");
  console.printLine("Imported " + numberText(table.entryCount) + " diary entries.");
  // The ends are picked by entry number, not by comparing dates. The higher number comes first:
  // entries 2 and 1 may give "2003/02/02 11:00 to 2003/01/01 10:00".
  console.printLine("Date range: " + table.entry(table.highestNumber()).date + " to " +
                    table.entry(table.lowestNumber()).date);
  console.printLine("");
  return table;
}

std::string askIncomingDir(Console& console, const EntryTable& entries) {
  constexpr std::string_view kPrompt = "Location of incoming image directory --> ";
  const auto passes = [](const std::string& typed) { return holdsPictures(incomingFolder(typed)); };
  std::optional<std::string> answer = askPath(console, kPrompt, passes);
  while (!answer) {
    refuse(console, "Error: That directory does not seem to contain any images!");
    answer = askPath(console, kPrompt, passes);
  }
  const std::string dir = incomingFolder(*answer);
  console.printLine("OK: " + dir);
  console.printLine("Confirm images? (y/n)");
  if (lowerCase(console.waitForKey()) == "y") {
    const PictureCount count = countEntryPictures(entries, dir);
    console.printLine("Images found: " + numberText(count.found));
    // With nothing missing, no report is written and a file from an earlier run stays as it was.
    if (count.missing >= 1) {
      console.printLine("Missing images: " + numberText(count.missing));
      console.printLine("Written to failedimages.txt");
      writeMissingReport(count.missingReport);
    }
  }
  console.printLine("");
  return dir;
}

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
  // Here "n" decides, so Enter turns stripping on, whereas Enter at the include questions above
  // leaves the group out.
  settings.stripLinks = askSwitch(console, "  Strip all internal (OKU) links? ", "n", false);

  console.printLine("");
  console.printLine("Ready? Press any key to start!");
  // The key itself is ignored, but input that has ended raises RunFailure here.
  console.waitForKey();
  return settings;
}

std::string askOutputDir(Console& console, std::string_view prompt) {
  const auto passes = [](const std::string& typed) { return isFolder(typed); };
  std::optional<std::string> answer = askPath(console, prompt, passes);
  while (!answer) {
    refuse(console, "Error: Output directory does not exist");
    answer = askPath(console, prompt, passes);
  }
  std::string dir = withoutSeparatorAtEnd(*answer);
  console.printLine("OK: " + dir);
  // Added after the line is shown: the user sees "out", while callers can append a file name
  // directly.
  dir += kPathSeparator;
  console.printLine("");
  return dir;
}

DateRange askDateRange(Console& console, const EntryTable& entries) {
  for (;;) {
    console.printLine("Enter date range to include (blank for all)");
    console.printLine("Expected format: \"YYYY/MM/DD HH:MM - YYYY/MM/DD HH:MM\"");
    console.printPrompt("-->");
    const std::string answer = console.readAnswer();
    const DateRange range = parseDateRange(answer);
    console.printLine("Processing entries between " + range.start + " and " + range.end);
    int count = 0;
    // The bound is the highest number, not entryCount, since numbers can have gaps. A number
    // without an entry has an empty stamp and isn't counted.
    for (int number = 1; number <= entries.highestNumber(); ++number) {
      if (stampInRange(entries.entry(number).date, range.start, range.end)) {
        ++count;
      }
    }
    console.printLine("Entries in this date range: " + numberText(count));
    console.printLine("");
    // A blank answer means every entry, whatever there is.
    if (count > 0 || answer.empty() || !console.answersAreTyped()) {
      // A piped run accepts even an empty range, as asking again would take the answer meant for
      // the next question.
      return range;
    }
  }
}

bool askSwitch(Console& console, std::string_view prompt, std::string_view decidingKey,
               bool value) {
  console.printPrompt(prompt);
  const bool result = lowerCase(console.waitForKey()) == decidingKey ? value : !value;
  console.printLine(result ? "Yes" : "No");
  return result;
}

}  // namespace jotfeed
