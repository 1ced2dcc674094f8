#include "intake/diary_dump.h"

#include "driver/run_errors.h"

namespace jotfeed {

EntryTable readDiaryDump(Console&, int&) {
  throw RunFailure("not built yet");
}

}  // namespace jotfeed
