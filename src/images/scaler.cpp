#include "images/scaler.h"

namespace jotfeed {



}  // namespace jotfeed
