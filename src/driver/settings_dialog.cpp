#include "driver/settings_dialog.h"

#include "driver/run_errors.h"

namespace jotfeed {

RunSettings askRunSettings(Console&, const EntryTable&) {
  throw RunFailure("not built yet");
}

}  // namespace jotfeed
