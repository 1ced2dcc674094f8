#include "images/incoming_images.h"

#include "base/run_errors.h"
#include "platform/file_system.h"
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

// Looks up every picture named by entries 1 to entryCount and reports the missing ones.
void countPictures(Console& console, const EntryTable& entries, const std::string& dir) {
  int foundCount = 0;
  int missingCount = 0;
  std::string missingReport;
  for (int number = 1; number <= entries.entryCount; ++number) {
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
  console.printPrompt("Location of incoming image directory --> ");
  const std::string dir = incomingFolder(console.readAnswer());
  if (!holdsPictures(dir)) {
    throw EarlyEnd("Error: That directory does not seem to contain any images!");
  }
  console.printLine("OK: " + dir);
  console.printLine("Confirm images? (y/n)");
  if (lowerCase(console.waitForKey()) == "y") {
    countPictures(console, entries, dir);
  }
  console.printLine("");
  return dir;
}

std::vector<std::string> splitPictureItems(std::string_view imageList) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    while (at < imageList.size() && imageList[at] == ' ') {
      ++at;
    }
    std::size_t comma;
    if (at < imageList.size() && imageList[at] == '"') {
      // A quoted item keeps its commas; an unclosed quote runs to the end of the list.
      const std::size_t close = imageList.find('"', at + 1);
      if (close == std::string_view::npos) {
        items.emplace_back(imageList.substr(at + 1));
        break;
      }
      items.emplace_back(imageList.substr(at + 1, close - at - 1));
      comma = imageList.find(',', close + 1);
    } else {
      comma = imageList.find(',', at);
      std::string_view item = imageList.substr(
          at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
      while (!item.empty() && item.back() == ' ') {
        item.remove_suffix(1);
      }
      items.emplace_back(item);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    at = comma + 1;
  }
  return items;
}

std::string pictureFileName(std::string_view item) {
  return trimBlanks(textPiece(item, "/", 4));
}

}  // namespace jotfeed
