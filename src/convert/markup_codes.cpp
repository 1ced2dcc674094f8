#include "convert/markup_codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/text_edits.h"
#include "images/thumbnail.h"
#include "text/text.h"

namespace jotfeed {

namespace {

struct LayoutSwitches {
  bool full = false;
  bool left = false;
  bool right = false;
};

// Removes every `code` when the body holds one, and tells whether it did.
bool takeSwitch(std::string& body, std::string_view code, std::string& scratch) {
  if (!containsText(body, code)) {
    return false;
  }
  replaceEveryInPlace(body, code, "", scratch);
  return true;
}

std::string wrapGallery(std::string_view gallery, const LayoutSwitches& layout) {
  std::string_view opening = "<p align=\"center\">";
  if (layout.left) {
    opening = "<p align=\"left\">";
  } else if (layout.right) {
    opening = "<p align=\"right\">";
  }
  std::string wrapped(opening);
  wrapped += trimBlanks(gallery);
  wrapped += "</p>";
  return wrapped;
}

std::string expandGallery(std::string body, const EntryPictures& pictures, std::string_view prefix,
                          const LayoutSwitches& layout, std::string& scratch) {
  std::string gallery;
  for (std::size_t j = 1; j <= pictures.exportedNames.size(); ++j) {
    const int position = static_cast<int>(j);
    if (layout.full) {
      gallery += "<img src=\"" + pictureAddress(prefix, pictures, position) + "\" /> ";
    } else {
      gallery += "<a href=\"" + pictureAddress(prefix, pictures, position) + "\"><img src=\"" +
                 thumbnailAddress(prefix, pictures, position) + "\" /></a> ";
    }
  }
  const std::string wrapped = wrapGallery(gallery, layout);
  if (containsText(body, "**PIX**")) {
    replaceEveryInPlace(body, "**PIX**", wrapped, scratch);
    return body;
  }
  body += "\r\n";
  body += wrapped;
  return body;
}

constexpr std::string_view kNumberedOpener = "**PIX";

// The picture position written right after the "**PIX" at `at`, and where its digits end; 0 for
// a number with a leading zero (never the text of a position) or one too long to be one.
std::size_t positionAfterOpener(std::string_view body, std::size_t at, std::size_t& digitsEnd) {
  constexpr std::size_t kMaxDigits = 19;  // a number that fits 64 bits for sure
  std::size_t digit = at + kNumberedOpener.size();
  digitsEnd = digit;
  if (digit >= body.size() || body[digit] < '1' || body[digit] > '9') {
    return 0;
  }
  std::uint64_t value = 0;
  std::size_t length = 0;
  for (; digit < body.size() && body[digit] >= '0' && body[digit] <= '9'; ++digit, ++length) {
    if (length < kMaxDigits) {
      value = value * 10 + static_cast<std::uint64_t>(body[digit] - '0');
    }
  }
  digitsEnd = digit;
  return length > kMaxDigits ? 0 : static_cast<std::size_t>(value);
}

// The smallest picture position above `after` and at most `count` whose number follows a
// "**PIX" in the body. Positions without such a number have no code in the body, and leave it
// as it is; 0 when there is none.
std::size_t nextNumberedPosition(std::string_view body, std::size_t after, std::size_t count) {
  std::size_t best = 0;
  for (std::size_t at = body.find(kNumberedOpener); at != std::string_view::npos;
       at = body.find(kNumberedOpener, at + 1)) {
    std::size_t digitsEnd = 0;
    const std::size_t position = positionAfterOpener(body, at, digitsEnd);
    if (position <= after || position > count) {
      continue;
    }
    if (best == 0 || position < best) {
      best = position;
    }
  }
  return best;
}

enum class CodeKind { Numbered, FullSize, Address };

// One numbered picture code found in the body: bytes [start, end) stand for `position`.
struct NumberedCode {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t position = 0;
  CodeKind kind = CodeKind::Numbered;
};

// Every numbered, full-size and address code of a position from 1 to `count`, in body order,
// overlapping ones included.
std::vector<NumberedCode> findNumberedCodes(std::string_view body, std::size_t count) {
  std::vector<NumberedCode> codes;
  for (std::size_t at = body.find(kNumberedOpener); at != std::string_view::npos;
       at = body.find(kNumberedOpener, at + 1)) {
    std::size_t digit = 0;
    const std::size_t position = positionAfterOpener(body, at, digit);
    if (position == 0 || position > count) {
      continue;
    }
    const std::string_view rest = body.substr(digit);
    NumberedCode code{at, 0, position, CodeKind::Numbered};
    if (rest.starts_with("**")) {
      code.end = digit + 2;
    } else if (rest.starts_with("FULL**")) {
      code.kind = CodeKind::FullSize;
      code.end = digit + 6;
    } else if (rest.starts_with("LINK**")) {
      code.kind = CodeKind::Address;
      code.end = digit + 6;
    } else {
      continue;
    }
    codes.push_back(code);
  }
  return codes;
}

// The numbered codes replaced in one walk over the body. The walk gives what the replacements
// position by position give as long as no code shares bytes with another (then the order
// decides which one is replaced) and no replacement holds a "*" (only then can a replacement
// bring in a new code): nullopt when either may happen.
std::optional<std::string> expandNumberedInOneWalk(std::string_view body,
                                                   const EntryPictures& pictures,
                                                   std::string_view prefix, bool full,
                                                   std::string_view tail,
                                                   std::string_view linkTail) {
  if (containsText(prefix, "*") || containsText(pictures.folder, "*")) {
    return std::nullopt;
  }
  for (const std::string& name : pictures.exportedNames) {
    if (containsText(name, "*")) {
      return std::nullopt;
    }
  }
  const std::vector<NumberedCode> codes = findNumberedCodes(body, pictures.exportedNames.size());
  for (std::size_t i = 1; i < codes.size(); ++i) {
    if (codes[i].start < codes[i - 1].end) {
      return std::nullopt;
    }
  }
  std::string result;
  result.reserve(body.size() + body.size() / 4);
  std::size_t done = 0;
  for (const NumberedCode& code : codes) {
    result.append(body.substr(done, code.start - done));
    const int position = static_cast<int>(code.position);
    const std::string address = pictureAddress(prefix, pictures, position);
    if (code.kind == CodeKind::Address) {
      result += address;
    } else if (code.kind == CodeKind::FullSize || full) {
      result += "<img src=\"" + address + "\" " + std::string(tail);
    } else {
      result += "<a href=\"" + address + "\"><img src=\"" +
                thumbnailAddress(prefix, pictures, position) + "\" " + std::string(linkTail);
    }
    done = code.end;
  }
  result.append(body.substr(done));
  return result;
}

std::string expandNumbered(std::string body, const EntryPictures& pictures, std::string_view prefix,
                           const LayoutSwitches& layout, std::string& scratch) {
  std::string_view tail = "/>";
  std::string_view linkTail = "/></a>";
  if (layout.left) {
    tail = "align=\"left\" />";
    linkTail = "align=\"left\" /></a>";
  } else if (layout.right) {
    tail = "align=\"right\" />";
    linkTail = "align=\"right\" /></a>";
  }
  const std::size_t count = pictures.exportedNames.size();
  if (std::optional<std::string> walked =
          expandNumberedInOneWalk(body, pictures, prefix, layout.full, tail, linkTail)) {
    return std::move(*walked);
  }
  // Positions are taken in increasing order; those whose codes are not in the body are passed
  // over, since their replacements would find nothing. A replacement may bring in a new code, so
  // the next position is looked for in the body as it is now.
  for (std::size_t j = nextNumberedPosition(body, 0, count); j != 0;
       j = nextNumberedPosition(body, j, count)) {
    const int position = static_cast<int>(j);
    const std::string n = numberText(static_cast<std::int64_t>(j));
    const std::string address = pictureAddress(prefix, pictures, position);
    const std::string image = "<img src=\"" + address + "\" " + std::string(tail);
    replaceEveryInPlace(body, "**PIX" + n + "FULL**", image, scratch);
    if (layout.full) {
      replaceEveryInPlace(body, "**PIX" + n + "**", image, scratch);
    } else {
      const std::string link = "<a href=\"" + address + "\"><img src=\"" +
                               thumbnailAddress(prefix, pictures, position) + "\" " +
                               std::string(linkTail);
      replaceEveryInPlace(body, "**PIX" + n + "**", link, scratch);
    }
    replaceEveryInPlace(body, "**PIX" + n + "LINK**", address, scratch);
  }
  return body;
}

}  // namespace

std::string pictureAddress(std::string_view prefix, const EntryPictures& pictures, int position) {
  std::string address(prefix);
  address += pictures.folder;
  address += '/';
  address += pictures.exportedNames.at(static_cast<std::size_t>(position - 1));
  return address;
}

std::string thumbnailAddress(std::string_view prefix, const EntryPictures& pictures, int position) {
  const std::string& name = pictures.exportedNames.at(static_cast<std::size_t>(position - 1));
  std::string address(prefix);
  address += pictures.folder;
  address += '/';
  address += thumbnailFileName(name);
  return address;
}

std::string expandMarkupCodes(std::string_view text, const EntryPictures& pictures,
                              std::string_view prefix) {
  std::string body(text);
  std::string scratch;
  // Codes that mean something only on the site's own pages.
  for (const std::string_view code : {"**TC**", "**NOTIME**", "**PIXBG**", "**NOLOCK**"}) {
    replaceEveryInPlace(body, code, "", scratch);
  }
  replaceEveryInPlace(body, "**ALINK**", "<!--Link to entry-->", scratch);
  replaceEveryInPlace(body, "**LINK**", "<!--URL of entry-->", scratch);
  // Codes with an argument run from their opener through the next "**"; an opener left open
  // stays, with every later copy of it.
  for (const std::string_view opener :
       {"**BG", "**ONLINE", "**OFFLINE", "**RANDOM", "**MINUTES", "**COLORFADE", "**FAKEMINUTES"}) {
    removeDelimitedCodes(body, opener, "**", 2);
  }
  LayoutSwitches layout;
  layout.full = takeSwitch(body, "**PIXFULL**", scratch);
  layout.left = takeSwitch(body, "**PIXLEFT**", scratch);
  layout.right = takeSwitch(body, "**PIXRIGHT**", scratch);
  if (containsText(body, "**PIX**") || !containsText(body, "**PIX")) {
    return expandGallery(std::move(body), pictures, prefix, layout, scratch);
  }
  return expandNumbered(std::move(body), pictures, prefix, layout, scratch);
}

}  // namespace jotfeed
