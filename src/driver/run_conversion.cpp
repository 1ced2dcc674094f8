#include "driver/run_conversion.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/run_errors.h"
#include "base/run_settings.h"
#include "driver/settings_dialog.h"
#include "feed/feed_writer.h"
#include "platform/run_files.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// What the phases hand on to each other for the length of one run.
struct RunState {
  EntryTable entries;
  int lastEntryNumber = 0;  // the number of the last entry header read from the dump
};

void printBanner(Console& console) {
  console.printLine("JOTFEED - This utility converts OKU page dumps into RSS feeds and");
  console.printLine("          renames / reformats images as well");
  console.printLine("");
  console.printLine("Info at: https://jotfeed.example");
  console.printLine("");
}

void printFailureLines(Console& console, int lastEntryNumber) {
  try {
    console.printLine("Error: Unexpected failure");
    console.printLine("Most recent entry: " + numberText(lastEntryNumber));
    console.printLine("Premature EOF?");
    console.printLine("");
  } catch (const std::exception&) {
    // The console itself may be what failed; there is nobody left to tell.
  }
}

}  // namespace

int runConversion(Console& console, ImageLibrary& images, int thumbnailThreads,
                  const std::optional<std::string>& dumpPath) {
  RunState run;
  try {
    printBanner(console);
    run.entries = askDiaryDump(console, dumpPath, run.lastEntryNumber);
    const std::string incomingImageDir = askIncomingDir(console, run.entries);
    const RunSettings settings = askRunSettings(console, run.entries, incomingImageDir);
    writeFeeds(console, images, std::move(run.entries), settings, thumbnailThreads);
    return kExitNormal;
  } catch (const EarlyEnd& end) {
    try {
      console.printLine(end.what());
    } catch (const std::exception&) {
      return kExitFailure;
    }
    return kExitEarlyEnd;
  } catch (const std::exception&) {  // RunFailure, std::bad_alloc, std::filesystem errors
    // A copy cut off, or a thumbnail created and never written, would pass for a picture and
    // be published with the others; what was finished stays.
    removeUnfinishedFiles();
    printFailureLines(console, run.lastEntryNumber);
    return kExitFailure;
  }
}

}  // namespace jotfeed
