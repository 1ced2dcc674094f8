#include "images/incoming_images.h"

#include <optional>
#include <string>

#include "base/run_errors.h"
#include "images/picture_items.h"
#include "platform/file_system.h"
#include "platform/path_question.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// The answer as a folder that ends in the separator; an empty answer is the root folder.
std::string incomingFolder(std::string answer) {
  if (answer.empty() || answer.back() != kPathSeparator) {
    answer += kPathSeparator;
  }
  return answer;
}

bool holdsPictures(const std::string& dir) {
  return hasPlainFileEndingWith(dir, ".jpg") || hasPlainFileEndingWith(dir, ".gif") ||
         hasPlainFileEndingWith(dir, ".png");
}

// Looks up every picture named by the entries and reports the missing ones.
void countPictures(Console& console, const EntryTable& entries, const std::string& dir) {
  int foundCount = 0;
  int missingCount = 0;
  std::string missingReport;
  for (int number = 1; number <= entries.highestNumber(); ++number) {
    const DiaryEntry& entry = entries.entry(number);
    for (const std::string& item : splitPictureItems(entry.imageList)) {
      const std::string name = pictureFileName(item);
      if (name.empty()) {
        continue;
      }
      if (isPlainFile(dir + name)) {
        ++foundCount;
        continue;
      }
      ++missingCount;
      missingReport += entry.title + " " + entry.date + " [" + numberText(number) + "]\r\n";
      missingReport += dir + name + "\r\n";
      missingReport += "\r\n";
    }
  }
  console.printLine("Images found: " + numberText(foundCount));
  if (missingCount >= 1) {
    console.printLine("Missing images: " + numberText(missingCount));
    console.printLine("Written to failedimages.txt");
    OutputFile report("failedimages.txt");
    report.write(missingReport);
    report.write("\r\n");
    report.close();
  }
}

}  // namespace

std::string checkIncomingImages(Console& console, const EntryTable& entries) {
  const std::optional<std::string> answer =
      askPath(console, "Location of incoming image directory --> ",
              [](const std::string& typed) { return holdsPictures(incomingFolder(typed)); });
  if (!answer) {
    throw EarlyEnd("Error: That directory does not seem to contain any images!");
  }
  const std::string dir = incomingFolder(*answer);
  console.printLine("OK: " + dir);
  console.printLine("Confirm images? (y/n)");
  if (lowerCase(console.waitForKey()) == "y") {
    countPictures(console, entries, dir);
  }
  console.printLine("");
  return dir;
}

}  // namespace jotfeed
