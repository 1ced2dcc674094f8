#include "convert/text_cleaning.h"

namespace jotfeed {



}  // namespace jotfeed
