#include "feed/feed_writer.h"

#include "driver/run_errors.h"

namespace jotfeed {

void writeFeeds(Console&, ImageLibrary&, EntryTable&, const std::string&, const RunSettings&) {
  throw RunFailure("not built yet");
}

}  // namespace jotfeed
