// applyAudienceRules with switches from the first byte: the same decision and body as the plain
// reading of the rules, and no closed user directive left when the entry stays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/audience_rules.h"
#include "fuzz_check.h"
#include "support/literal_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace jotfeed;
  if (size == 0) {
    return 0;
  }
  AudienceSwitches switches;
  switches.includeBlist1 = (data[0] & 1) != 0;
  switches.includeBlist2 = (data[0] & 2) != 0;
  switches.includeOkuOnly = (data[0] & 4) != 0;
  switches.includeAdultYouth = (data[0] & 8) != 0;
  switches.includeUserDirectives = (data[0] & 16) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const AudienceResult result = applyAudienceRules(body, switches);
  const AudienceResult expected = literal::applyAudienceRules(body, switches);
  requireThat(result.keep == expected.keep);
  if (result.keep) {
    requireThat(result.body == expected.body);
    requireThat(result.body.size() <= body.size());
    const std::size_t open = result.body.find("**USER");
    requireThat(open == std::string::npos || result.body.find("END**", open) == std::string::npos);
  }
  return 0;
}
