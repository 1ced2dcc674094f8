// The run's settings: the incoming picture folder and the answers of the settings dialogue,
// filled once and then only read. Each step takes the smallest record that holds what it reads.
#pragma once

#include <cstdint>
#include <string>

namespace jotfeed {

// The thumbnail size taken when the answer is not a whole number from 1 to 1000.
inline constexpr std::int32_t kDefaultThumbSize = 80;

// The stamps of the first and last moment whose entries go into the feed, both included.
struct DateRange {
  std::string start = "0001/01/01 00:00";
  std::string end = "9999/12/31 23:59";
};

// Which kinds of audience markers leave their entry in the feed.
struct AudienceSwitches {
  bool includeBlist1 = false;
  bool includeBlist2 = false;
  bool includeOkuOnly = false;
  bool includeAdultYouth = false;
  bool includeUserDirectives = false;
};

// Where an entry's pictures come from, where their copies go and how large the thumbnails are.
struct PictureSettings {
  std::string incomingImageDir;  // ends in the path separator
  std::string imageDir;          // ends in the path separator
  std::int32_t thumbSize = kDefaultThumbSize;
};

struct RunSettings {
  std::string feedDir;  // ends in the path separator
  DateRange range;
  std::string imagePrefix;  // as typed, with a "/" added when it ends inside a folder's name
  PictureSettings pictures;
  AudienceSwitches audience;
  bool stripLinks = true;
};

}  // namespace jotfeed
