#include "images/incoming_images.h"

#include "driver/run_errors.h"

namespace jotfeed {

std::string checkIncomingImages(Console&, const EntryTable&) {
  throw RunFailure("not built yet");
}

}  // namespace jotfeed
