#include "feed/feed_writer.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/entry_conversion.h"
#include "images/picture_export.h"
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

// Creates (or empties) feed file `number` and writes its header.
std::unique_ptr<OutputFile> openFeedFile(const RunSettings& settings, int number) {
  auto file = std::make_unique<OutputFile>(settings.feedDir + seriesStem(settings) + "-" +
                                           numberText(number) + ".xml");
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

// Prints only through the export's console, which keeps the lines in order with the
// thumbnails' notices.
void writeEveryFeed(PictureExport& pictureExport, EntryTable& entries,
                    const RunSettings& settings) {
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
    std::optional<std::string> cleanedBody =
        cleanEntryBody(entries.takeBody(number), entry.date, settings);
    if (!cleanedBody) {
      continue;
    }
    writeItem(pictureExport, *file, entry, std::move(*cleanedBody), settings);
  }

  closeFeedFile(*file);
  console.printLine("");
  console.printLine("Complete!");
  console.printLine("Wrote to " + settings.feedDir + seriesStem(settings) + "-*.xml");
}

}  // namespace

void writeFeeds(Console& console, ImageLibrary& images, EntryTable entries,
                const RunSettings& settings, int thumbnailThreads) {
  PictureExport pictureExport(console, images, thumbnailThreads);
  try {
    writeEveryFeed(pictureExport, entries, settings);
    pictureExport.finish();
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
