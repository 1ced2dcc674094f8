#include "convert/audience_rules.h"

#include <array>
#include <utility>

#include "convert/text_edits.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// A marker rule: when the body holds one of `triggers`, the entry stays only if `included`,
// and then every `removed` marker goes, in the order given. Empty texts stand for nothing.
struct MarkerRule {
  bool included;
  std::array<std::string_view, 2> triggers;
  std::array<std::string_view, 2> removed;
};

bool hasAnyOf(std::string_view body, const std::array<std::string_view, 2>& triggers) {
  for (const std::string_view trigger : triggers) {
    if (!trigger.empty() && containsText(body, trigger)) {
      return true;
    }
  }
  return false;
}

}  // namespace

AudienceResult applyAudienceRules(std::string body, const AudienceSwitches& switches) {
  const MarkerRule rules[] = {
      {switches.includeBlist1, {"**BLIST1**"}, {"**BLIST1**", "**BLIST1END**"}},
      {switches.includeBlist2, {"**BLIST2**"}, {"**BLIST2**", "**BLIST2END**"}},
      {switches.includeOkuOnly, {"**OKUONLY**"}, {"**OKUONLY**"}},
      {switches.includeAdultYouth, {"**ADULT**", "**YOUTH**"}, {"**ADULT**", "**YOUTH**"}},
  };
  AudienceResult result;
  result.body = std::move(body);
  ScratchCopy scratch;
  for (const MarkerRule& rule : rules) {
    if (!hasAnyOf(result.body, rule.triggers)) {
      continue;
    }
    if (!rule.included) {
      result.keep = false;
      return result;
    }
    for (const std::string_view marker : rule.removed) {
      replaceEveryInPlace(result.body, marker, "", scratch);
    }
  }
  if (!containsText(result.body, "**USER")) {
    return result;
  }
  if (!switches.includeUserDirectives) {
    result.keep = false;
    return result;
  }
  // A user directive runs from "**USER" through the next "END**"; one left open stays, with
  // everything after it.
  removeDelimitedCodes(result.body, "**USER", "END**", 0);
  return result;
}

}  // namespace jotfeed
