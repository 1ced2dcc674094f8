// The answers of the settings dialogue: filled once, field by field, and then only read.
#pragma once

#include <cstdint>
#include <string>

namespace jotfeed {

struct RunSettings {
  std::string feedDir;      // ends in the path separator
  std::string imageDir;     // ends in the path separator
  std::string rangeStart = "0001/01/01 00:00";
  std::string rangeEnd = "9999/12/31 23:59";
  std::string imagePrefix;  // exactly as typed
  std::int32_t thumbSize = 80;
  bool includeBlist1 = false;
  bool includeBlist2 = false;
  bool includeOkuOnly = false;
  bool includeAdultYouth = false;
  bool includeUserDirectives = false;
  bool stripLinks = true;
};

}  // namespace jotfeed
