#include "feed/feed_writer.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/entry_conversion.h"
#include "images/picture_export.h"
#include "intake/date_stamp.h"
#include "platform/file_system.h"
#include "text/characters.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// The digits of the range start name every file of the series.
std::string seriesStem(const RunSettings& settings) {
  return keepOnly(settings.range.start, "0123456789");
}

void writeLine(OutputFile& file, std::string_view text) {
  file.write(text);
  file.write("\r\n");
}

// Creates (or empties) feed file `number` and writes its header. A cancelled run removes it.
std::unique_ptr<OutputFile> openFeedFile(const RunSettings& settings, int number) {
  auto file = std::make_unique<OutputFile>(
      settings.feedDir + seriesStem(settings) + "-" + numberText(number) + ".xml",
      OnCancel::Removed);
  writeLine(*file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  writeLine(*file, "<rss version=\"2.0\">");
  writeLine(*file, "   <channel>");
  writeLine(*file, "      <title>JOTFEED Output [" + numberText(number) + "]</title>");
  writeLine(*file, "      <description>" + settings.range.start + " through " + settings.range.end +
                       "</description>");
  return file;
}

void closeFeedFile(OutputFile& file) {
  writeLine(file, "   </channel>");
  writeLine(file, "</rss>");
  file.close();
}

// One converted entry: progress line, picture export and the whole item.
void writeItem(PictureExport& pictureExport, OutputFile& file, const DiaryEntry& entry,
               std::string cleanedBody, const RunSettings& settings) {
  // The title as the feed reads it, so that the console shows the letters the feed will hold.
  pictureExport.console().printLine("Processing: " + asUtf8(entry.title) + " [" + entry.date + "]");
  const std::string baseName =
      pictureExport.makePictureBaseName(entry.title, entry.date, settings.pictures.imageDir);
  writeLine(file, "      <item>");
  writeLine(file, "         <title>" + itemTitle(entry.title) + "</title>");
  writeLine(file, "         <pubDate>" + itemPubDate(entry.date) + "</pubDate>");
  const EntryPictures pictures =
      pictureExport.exportEntryPictures(entry, baseName, settings.pictures);
  // A long body's description goes to the file as it is escaped, never held whole.
  file.write("         <description>");
  writeItemDescription(std::move(cleanedBody), pictures, settings.imagePrefix,
                       [&file](std::string_view piece) { file.write(piece); });
  writeLine(file, "</description>");
  writeLine(file, "      </item>");
}

// What the feed writing did with the entries.
struct EntryCounts {
  int inRange = 0;  // as "Entries in this date range: " counted them
  int written = 0;
  int feedFiles = 0;
};

// Prints only through the export's console, which keeps the lines in order with the
// thumbnails' notices.
EntryCounts writeEveryFeed(PictureExport& pictureExport, EntryTable& entries,
                           const RunSettings& settings) {
  EntryCounts counts;
  Console& console = pictureExport.console();
  int fileNumber = 1;
  std::unique_ptr<OutputFile> file = openFeedFile(settings, fileNumber);

  for (int number = 1; number <= entries.highestNumber(); ++number) {
    // Checked before every entry number, also for entries then left out, so a file overshoots
    // the limit by at most one item and its closing lines.
    if (file->size() >= kFeedSizeLimit) {
      closeFeedFile(*file);
      ++fileNumber;
      console.printLine("******" + numberText(fileNumber));
      file = openFeedFile(settings, fileNumber);
    }

    const DiaryEntry& entry = entries.entry(number);
    if (stampInRange(entry.date, settings.range.start, settings.range.end)) {
      ++counts.inRange;
    }
    std::optional<std::string> cleanedBody =
        cleanEntryBody(entries.takeBody(number), entry.date, settings);
    if (!cleanedBody) {
      continue;
    }
    writeItem(pictureExport, *file, entry, std::move(*cleanedBody), settings);
    ++counts.written;
  }

  closeFeedFile(*file);
  counts.feedFiles = fileNumber;
  console.printLine("");
  console.printLine("Complete!");
  console.printLine("Wrote to " + settings.feedDir + seriesStem(settings) + "-*.xml");
  return counts;
}

// The account of a run that completes, after every other line, so that nothing left out or
// lost is only in lines that scrolled past.
void printSummary(Console& console, const EntryCounts& entries, const PictureCounts& pictures) {
  console.printLine("");
  const int leftOut = entries.inRange - entries.written;
  console.printLine(
      "Entries written: " + numberText(entries.written) + " of " + numberText(entries.inRange) +
      (leftOut != 0 ? " (" + numberText(leftOut) + " left out by your answers)" : ""));
  console.printLine("Feed files written: " + numberText(entries.feedFiles));
  std::string lost;
  if (pictures.notFound != 0) {
    lost = "not found: " + numberText(pictures.notFound);
  }
  if (pictures.withoutThumbnail != 0) {
    lost += (lost.empty() ? "" : ", ") + std::string("without thumbnail: ") +
            numberText(pictures.withoutThumbnail);
  }
  console.printLine("Pictures copied: " + numberText(pictures.copied) +
                    (lost.empty() ? "" : " (" + lost + ")"));
}

}  // namespace

void writeFeeds(Console& console, ImageLibrary& images, EntryTable entries,
                const RunSettings& settings, int thumbnailThreads) {
  PictureExport pictureExport(console, images, thumbnailThreads);
  try {
    const EntryCounts counts = writeEveryFeed(pictureExport, entries, settings);
    pictureExport.finish();
    printSummary(pictureExport.console(), counts, pictureExport.counts());
  } catch (...) {
    // Whatever ends the run, the thumbnails of the copies made are finished and the lines
    // before the failure printed first, as when each thumbnail is made at once.
    try {
      pictureExport.finish();
    } catch (const std::exception&) {
      // The console itself failed: the workers still finish their thumbnails on the way out.
    }
    throw;
  }
}

}  // namespace jotfeed
