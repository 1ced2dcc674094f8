#include "convert/audience_rules.h"

namespace jotfeed {



}  // namespace jotfeed
