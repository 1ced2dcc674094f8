#include "images/picture_export.h"

namespace jotfeed {



}  // namespace jotfeed
