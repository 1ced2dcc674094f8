#include "intake/date_stamp.h"

namespace jotfeed {



}  // namespace jotfeed
