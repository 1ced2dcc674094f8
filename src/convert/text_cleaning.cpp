#include "convert/text_cleaning.h"

#include <array>
#include <cstddef>

#include "convert/text_edits.h"
#include "text/text.h"

namespace jotfeed {

namespace {

constexpr std::string_view kAnchorOpening = "<a href=\"";
constexpr std::string_view kAnchorEnd = "</a>";
constexpr std::size_t kAnchorPassLimit = 50;

// Built on the first call and shared by every later one.
const std::array<bool, 256>& controlCharSet() {
  static const std::array<bool, 256> set = [] {
    std::array<bool, 256> removed{};
    // Byte 0 goes too: XML 1.0 allows it nowhere.
    for (int byte = 0; byte <= 31; ++byte) {
      removed[static_cast<std::size_t>(byte)] = true;
    }
    for (int byte = 127; byte <= 255; ++byte) {
      removed[static_cast<std::size_t>(byte)] = true;
    }
    return removed;
  }();
  return set;
}

// The text from 0-based `from` to the end holds no byte of `set`.
bool hasNoneFrom(std::size_t lastAt, std::size_t from) {
  return lastAt == std::string::npos || lastAt < from;
}

}  // namespace

std::string stripControlChars(std::string_view text) {
  const std::array<bool, 256>& removed = controlCharSet();
  std::string result;
  result.reserve(text.size());
  // Kept bytes are copied in runs: most texts hold long stretches of plain ASCII.
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (removed[static_cast<unsigned char>(text[at])]) {
      result.append(text.data() + runStart, at - runStart);
      runStart = at + 1;
    }
  }
  result.append(text.data() + runStart, text.size() - runStart);
  return result;
}

std::string escapeXml(std::string_view text) {
  // One pass gives what removing the control bytes and then five replacements in a row give,
  // ampersand first: no entity holds any of the five characters except its own leading
  // ampersand, and no entity holds a control byte.
  static constexpr std::string_view kEntities[] = {"",     "",       "&amp;", "&lt;",
                                                   "&gt;", "&apos;", "&quot;"};
  // Per byte: 0 kept, 1 removed, 2 and up the index of its entity.
  static const std::array<unsigned char, 256> kTreatment = [] {
    std::array<unsigned char, 256> treatment{};
    const std::array<bool, 256>& removed = controlCharSet();
    for (std::size_t byte = 0; byte < 256; ++byte) {
      treatment[byte] = removed[byte] ? 1 : 0;
    }
    treatment['&'] = 2;
    treatment['<'] = 3;
    treatment['>'] = 4;
    treatment['\''] = 5;
    treatment['"'] = 6;
    return treatment;
  }();
  std::string result;
  result.reserve(text.size() + text.size() / 8);
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char treatment = kTreatment[static_cast<unsigned char>(text[at])];
    if (treatment == 0) {
      continue;
    }
    result.append(text.data() + runStart, at - runStart);
    result.append(kEntities[treatment]);
    runStart = at + 1;
  }
  result.append(text.data() + runStart, text.size() - runStart);
  return result;
}

// Cuts out the first tag and treats the rest again, as long as the rule allows, one tag per
// round. A round keeps the text as `kept` (no angle bracket in it) followed by the unread part
// of `source` from `at` on; the blank a round appends only ever stands at the end, where the
// final trim takes it away, so it is left out.
std::string stripTags(std::string_view text) {
  const std::string source = replaceEvery(text, "<br>", " ");
  const std::size_t lastOpen = source.rfind('<');
  const std::size_t lastClose = source.rfind('>');
  std::string kept;
  std::size_t at = 0;
  // Everything before the first angle bracket is plain text.
  auto keepPlainText = [&] {
    const std::size_t bracket = source.find_first_of("<>", at);
    const std::size_t end = bracket == std::string::npos ? source.size() : bracket;
    kept.append(source, at, end - at);
    at = end;
  };
  keepPlainText();
  bool firstRound = true;
  while (at < source.size()) {
    // Another round only when the first ">" and the first "<" are not just one bracket
    // standing at the very start.
    if (!firstRound && kept.empty()) {
      const bool onlyOpenAtStart = source[at] == '<' && hasNoneFrom(lastClose, at);
      const bool onlyCloseAtStart = source[at] == '>' && hasNoneFrom(lastOpen, at);
      if (onlyOpenAtStart || onlyCloseAtStart) {
        break;
      }
    }
    firstRound = false;
    if (source[at] == '>') {
      // A ">" with no "<" before it ends a tag that began at the start of the text.
      kept.clear();
      ++at;
    } else {
      const std::size_t close = source.find('>', at + 1);
      if (close == std::string::npos) {
        // An open tag runs to the end: only the text before it stays.
        at = source.size();
        break;
      }
      at = close + 1;
    }
    keepPlainText();
  }
  kept.append(source, at);
  return trimBlanks(kept);
}

std::string absolutizeLinks(std::string_view text) {
  std::string result(text);
  std::string scratch;
  std::size_t from = 0;
  for (std::size_t pass = 0; pass < kAnchorPassLimit; ++pass) {
    const std::size_t p = result.find(kAnchorOpening, from);
    if (p == std::string::npos) {
      break;
    }
    from = p + 1;
    const std::size_t addressAt = p + kAnchorOpening.size();
    const std::size_t q = result.find('"', addressAt);
    if (q == std::string::npos) {
      break;
    }
    const std::string anchor = result.substr(p, q - p + 1);
    std::string address = trimBlanks(std::string_view(result).substr(addressAt, q - addressAt));
    // An address with a colon has a scheme already; "**" starts one of the site's codes. The
    // site prefix holds a colon, so a rewritten anchor is never rewritten again.
    if (address.find(':') != std::string::npos || address.starts_with("**")) {
      continue;
    }
    if (address.starts_with('/')) {
      address.erase(0, 1);
    }
    std::string replacement(kSiteAnchorPrefix);
    replacement += address;
    replacement += '"';
    replaceEveryInPlace(result, anchor, replacement, scratch);
  }
  return result;
}

std::string replaceForumLinks(std::string_view text) {
  const std::size_t p = text.find("**F-LINK:");
  if (p == std::string_view::npos) {
    return std::string(text);
  }
  const std::size_t q = text.find("**", p + 2);
  if (q == std::string_view::npos) {
    return std::string(text);
  }
  return replaceEvery(text, text.substr(p, q + 2 - p), "(Original forum unavailable, sorry)");
}

std::string stripInternalLinks(std::string_view text) {
  std::string result(text);
  std::string scratch;
  std::size_t from = 0;
  for (std::size_t pass = 0; pass < kAnchorPassLimit; ++pass) {
    const std::size_t p = result.find(kSiteAnchorPrefix, from);
    if (p == std::string::npos) {
      break;
    }
    from = p + 1;
    const std::size_t q = result.find(kAnchorEnd, p + kAnchorOpening.size());
    if (q == std::string::npos) {
      break;
    }
    const std::string anchor = result.substr(p, q + kAnchorEnd.size() - p);
    const std::string linkText = textPiece(textPiece(anchor, ">", 2), "<", 1);
    replaceEveryInPlace(result, anchor, linkText, scratch);
  }
  return result;
}

}  // namespace jotfeed
