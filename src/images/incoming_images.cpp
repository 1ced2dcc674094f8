/*
 * Brings the incoming folder's path into one form, probes it for pictures and looks up there what
 * the entries name. Folder and file name are joined by plain concatenation, so the path has to
 * pass through incomingFolder first.
 */
#include "images/incoming_images.h"

#include <string>

#include "images/picture_items.h"
#include "platform/file_system.h"
#include "text/text.h"

namespace jotfeed {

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

PictureCount countEntryPictures(const EntryTable& entries, const std::string& dir) {
  PictureCount count;
  // Runs to the highest number, gaps included, and does not rely on entryCount.
  for (int number = 1; number <= entries.highestNumber(); ++number) {
    const DiaryEntry& entry = entries.entry(number);
    for (const std::string& item : splitPictureItems(entry.imageList)) {
      const std::string name = pictureFileName(item);
      // An item without a file name counts neither as found nor as missing.
      if (name.empty()) {
        continue;
      }
      if (isPlainFile(dir + name)) {
        ++count.found;
        continue;
      }
      ++count.missing;
      count.missingReport += entry.title + " " + entry.date + " [" + numberText(number) + "]\r\n";
      count.missingReport += dir + name + "\r\n";
      count.missingReport += "\r\n";
    }
  }
  return count;
}

void writeMissingReport(const std::string& report) {
  OutputFile file("failedimages.txt");
  file.write(report);
  file.write("\r\n");
  file.close();
}

}  // namespace jotfeed
