#include "convert/markup_codes.h"

namespace jotfeed {



}  // namespace jotfeed
