#include "images/thumbnail.h"

namespace jotfeed {



}  // namespace jotfeed
