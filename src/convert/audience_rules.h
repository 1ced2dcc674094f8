// Audience markers: an entry carrying a kind of marker the user did not include is left out;
// from the others the markers (and whole user directives) are removed.
#pragma once

#include <string>
#include <string_view>

#include "base/run_settings.h"

namespace jotfeed {

struct AudienceResult {
  bool keep = true;
  std::string body;  // without the markers; of no use when the entry is left out
};

// Takes the body over and edits it where it stands.
AudienceResult applyAudienceRules(std::string body, const AudienceSwitches& switches);

}  // namespace jotfeed
