#include "convert/text_cleaning.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

#include "convert/text_edits.h"
#include "text/text.h"

namespace jotfeed {

namespace {

constexpr std::string_view kAnchorOpening = "<a href=\"";
constexpr std::string_view kAnchorEnd = "</a>";
constexpr std::size_t kAnchorPassLimit = 50;

// Byte 0 is one too: XML 1.0 allows it nowhere.
constexpr bool isControlByte(unsigned char byte) {
  return byte < 32 || byte == 127;
}

// Built on the first call and shared by every later one.
const std::array<bool, 256>& controlCharSet() {
  static const std::array<bool, 256> set = [] {
    std::array<bool, 256> removed{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      removed[byte] = isControlByte(static_cast<unsigned char>(byte));
    }
    return removed;
  }();
  return set;
}

// Windows-1252 for the bytes 0x80 to 0x9F; 0 for the five it leaves unnamed. The bytes 0xA0
// to 0xFF are the characters of the same number.
constexpr char16_t kWindows1252From0x80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The bytes a well-formed UTF-8 sequence may hold after `lead`, which makes it `length` bytes
// long: the second byte within [low, high], the others within [0x80, 0xBF]. The narrowed
// second bytes keep out the longer forms of shorter sequences, the surrogates and everything
// beyond U+10FFFF. A length of 0: `lead` starts no sequence.
struct SequenceShape {
  unsigned char length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

constexpr SequenceShape sequenceShape(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2};
  }
  if (lead == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (lead == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (lead >= 0xE1 && lead <= 0xEF) {
    return {3};
  }
  if (lead == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (lead == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  if (lead >= 0xF1 && lead <= 0xF3) {
    return {4};
  }
  return {};
}

constexpr std::array<SequenceShape, 256> kSequenceShapes = [] {
  std::array<SequenceShape, 256> shapes{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    shapes[byte] = sequenceShape(static_cast<unsigned char>(byte));
  }
  return shapes;
}();

// What escapeXml does with each byte: keeps it, removes it, writes it as part of a character
// beyond ASCII, or from 3 on writes the entity of that index.
constexpr unsigned char kKept = 0;
constexpr unsigned char kRemoved = 1;
constexpr unsigned char kBeyondAscii = 2;
constexpr std::string_view kEntities[] = {"", "", "", "&amp;", "&lt;", "&gt;", "&apos;", "&quot;"};
constexpr std::array<unsigned char, 256> kTreatment = [] {
  std::array<unsigned char, 256> treatment{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    treatment[byte] = isControlByte(static_cast<unsigned char>(byte)) ? kRemoved
                      : byte >= 128                                   ? kBeyondAscii
                                                                      : kKept;
  }
  treatment['&'] = 3;
  treatment['<'] = 4;
  treatment['>'] = 5;
  treatment['\''] = 6;
  treatment['"'] = 7;
  return treatment;
}();

// Characters a feed never carries: the C1 controls, and the two that are no XML characters.
bool isLeftOutOfFeeds(char32_t character) {
  return (character >= 0x80 && character <= 0x9F) || character == 0xFFFE || character == 0xFFFF;
}

// Bytes of escaped text gathered before a sink gets them.
constexpr std::size_t kEscapedPieceSize = std::size_t{64} << 10;

// The escaped text, written through a pointer into a buffer: the pieces between plain runs are
// a few bytes each, too small to pay a call each. The buffer either grows by doubling to hold
// the whole text, or is handed to a sink whenever it is full.
class EscapedText {
 public:
  explicit EscapedText(std::size_t expected) { text_.resize(expected); }
  explicit EscapedText(const TextSink& sink) : sink_(&sink) { text_.resize(kEscapedPieceSize); }

  // A few bytes, copied without a call.
  void appendShort(std::string_view bytes) {
    const std::size_t count = bytes.size();
    char* out = room(count);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = bytes[i];
    }
    used_ += count;
  }

  void appendRun(const char* bytes, std::size_t count) {
    if (sink_ != nullptr && count > text_.size() - used_) {
      // A long plain run goes to the sink as it stands, not through the buffer.
      passOn();
      if (count >= text_.size()) {
        (*sink_)(std::string_view(bytes, count));
        return;
      }
    }
    std::memcpy(room(count), bytes, count);
    used_ += count;
  }

  // "&#" + the decimal code + ";", or nothing for what a feed leaves out (and 0, which stands
  // for a byte Windows-1252 leaves unnamed). The digits are written two at a time.
  void appendCharacterReference(char32_t character) {
    if (character == 0 || isLeftOutOfFeeds(character)) {
      return;
    }
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const std::size_t digits = 3 + (character >= 1000) + (character >= 10000) +
                               (character >= 100000) + (character >= 1000000);
    char* out = room(digits + 3);
    out[0] = '&';
    out[1] = '#';
    char* at = out + 2 + digits;
    *at = ';';
    while (character >= 100) {
      at -= 2;
      std::memcpy(at, kPairs + character % 100 * 2, 2);
      character /= 100;
    }
    if (character >= 10) {
      std::memcpy(at - 2, kPairs + character * 2, 2);
    } else {
      at[-1] = static_cast<char>('0' + character);
    }
    used_ += digits + 3;
  }

  // The whole text, when there is no sink.
  std::string take() {
    text_.resize(used_);
    return std::move(text_);
  }

  // Hands what the buffer holds to the sink.
  void passOn() {
    if (used_ != 0) {
      (*sink_)(std::string_view(text_.data(), used_));
      used_ = 0;
    }
  }

 private:
  char* room(std::size_t count) {
    if (text_.size() - used_ < count) {
      if (sink_ != nullptr) {
        passOn();  // the buffer holds far more than any entity or reference
      } else {
        text_.resize(std::max(text_.size() * 2, used_ + count));
      }
    }
    return text_.data() + used_;
  }

  const TextSink* sink_ = nullptr;
  std::string text_;
  std::size_t used_ = 0;
};

bool isContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code of the sequence that `shape` describes, read from `bytes` where control bytes may
// stand between its bytes; `last` is set to the position of its last byte. Nullopt when the
// bytes that follow do not complete it.
std::optional<char32_t> readSplitSequence(std::string_view bytes, SequenceShape shape,
                                          std::size_t& last) {
  char32_t character = static_cast<unsigned char>(bytes[last]) & (0xFF >> (shape.length + 1));
  unsigned char low = shape.low;
  unsigned char high = shape.high;
  for (int needed = shape.length - 1; needed > 0; --needed) {
    do {
      ++last;
    } while (last < bytes.size() && isControlByte(static_cast<unsigned char>(bytes[last])));
    if (last >= bytes.size()) {
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(bytes[last]);
    if (byte < low || byte > high) {
      return std::nullopt;
    }
    character = character << 6 | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return character;
}

// Writes the character that starts with the byte beyond ASCII at `at` and returns the position
// of its last byte. Control bytes inside a sequence are skipped: they are gone before the
// sequence is read.
std::size_t appendCharacterAt(EscapedText& out, std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const unsigned char lead = bytes[0];
  const SequenceShape shape = kSequenceShapes[lead];
  // Most sequences stand whole, with nothing between their bytes.
  if (shape.length != 0 && text.size() - at >= shape.length && bytes[1] >= shape.low &&
      bytes[1] <= shape.high) {
    const char32_t two =
        static_cast<char32_t>(lead & (0xFF >> (shape.length + 1))) << 6 | (bytes[1] & 0x3F);
    if (shape.length == 2) {
      out.appendCharacterReference(two);
      return at + 1;
    }
    if (isContinuationByte(bytes[2])) {
      const char32_t three = two << 6 | (bytes[2] & 0x3F);
      if (shape.length == 3) {
        out.appendCharacterReference(three);
        return at + 2;
      }
      if (isContinuationByte(bytes[3])) {
        out.appendCharacterReference(three << 6 | (bytes[3] & 0x3F));
        return at + 3;
      }
    }
  }
  if (shape.length != 0) {
    std::size_t last = at;
    if (const std::optional<char32_t> character = readSplitSequence(text, shape, last)) {
      out.appendCharacterReference(*character);
      return last;
    }
  }
  out.appendCharacterReference(lead < 0xA0 ? kWindows1252From0x80[lead - 0x80] : lead);
  return at;
}

bool isTagStartCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!';
}

// The angle brackets of a text that belong to tags, as browsers read them, found from the left:
// a "<" opens a tag when an ASCII letter, "/" or "!" follows it, and a ">" closes one when
// such a "<" stands before it with no ">" between them. Every other bracket is text.
class TagBrackets {
 public:
  explicit TagBrackets(std::string_view text) : text_(text) {}

  // The position of the next "<" that opens a tag, or the text's size when there is none.
  std::size_t nextOpening() {
    for (;;) {
      const std::size_t at = text_.find_first_of("<>", from_);
      if (at == std::string_view::npos) {
        from_ = text_.size();
        return from_;
      }
      from_ = at + 1;
      if (text_[at] == '>') {
        open_ = false;
      } else if (from_ < text_.size() && isTagStartCharacter(text_[from_])) {
        open_ = true;
        return at;
      }
    }
  }

  // The position of the next ">" that closes a tag, or npos when there is none.
  std::size_t nextClosing() {
    for (;;) {
      const std::size_t at = text_.find_first_of("<>", from_);
      if (at == std::string_view::npos) {
        from_ = text_.size();
        return std::string_view::npos;
      }
      from_ = at + 1;
      if (text_[at] == '<') {
        open_ = open_ || (from_ < text_.size() && isTagStartCharacter(text_[from_]));
      } else if (open_) {
        open_ = false;
        return at;
      }
    }
  }

 private:
  std::string_view text_;
  std::size_t from_ = 0;  // where the search goes on
  bool open_ = false;     // a tag's "<" was found and no ">" since
};

// One pass gives what removing the control bytes, then five replacements in a row, ampersand
// first, then writing the bytes beyond ASCII as characters give: no entity holds any of the
// five characters except its own leading ampersand, and none holds a control byte or a byte
// beyond ASCII, which both end a run of plain bytes here.
void escapeInto(EscapedText& result, std::string_view text) {
  const std::size_t size = text.size();
  std::size_t at = 0;
  while (true) {
    const std::size_t runStart = at;
    while (at < size && kTreatment[static_cast<unsigned char>(text[at])] == kKept) {
      ++at;
    }
    if (at != runStart) {
      result.appendRun(text.data() + runStart, at - runStart);
    }
    if (at == size) {
      break;
    }
    const unsigned char treatment = kTreatment[static_cast<unsigned char>(text[at])];
    if (treatment == kBeyondAscii) {
      at = appendCharacterAt(result, text, at);
    } else if (treatment != kRemoved) {
      result.appendShort(kEntities[treatment]);
    }
    ++at;
  }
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
  EscapedText result(text.size() + text.size() / 8);
  escapeInto(result, text);
  return result.take();
}

void writeEscapedXml(std::string_view text, const TextSink& write) {
  EscapedText result(write);
  escapeInto(result, text);
  result.passOn();
}

// Cuts out the first tag and treats the rest again, as long as the rule allows, one tag per
// round. A round keeps the text as `kept` (no tag bracket in it) followed by the unread part
// of `source` from `at` on; the blank a round appends only ever stands at the end, where the
// final trim takes it away, so it is left out. Which brackets belong to tags is read once,
// from the left, and never changes: the other brackets are text wherever cutting leaves them.
std::string stripTags(std::string_view text) {
  const std::string source = replaceEvery(text, "<br>", " ");
  TagBrackets brackets(source);
  std::string kept;
  std::size_t at = 0;
  for (bool firstRound = true;; firstRound = false) {
    // Everything before the next tag is plain text. A tag bracket that comes next always
    // opens a tag: a ">" closes one only after an opening "<".
    const std::size_t open = brackets.nextOpening();
    kept.append(source, at, open - at);
    at = open;
    if (at == source.size()) {
      break;
    }
    const std::size_t close = brackets.nextClosing();
    if (close == std::string::npos) {
      // A tag open to the end is dropped, unless a round after the first finds it standing
      // first: then the text is left as it is.
      if (firstRound || !kept.empty()) {
        at = source.size();
      }
      break;
    }
    at = close + 1;
  }
  kept.append(source, at);
  return trimBlanks(kept);
}

std::string absolutizeLinks(std::string text) {
  std::string result = std::move(text);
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

std::string replaceForumLinks(std::string text) {
  const std::size_t p = text.find("**F-LINK:");
  if (p == std::string::npos) {
    return text;
  }
  const std::size_t q = text.find("**", p + 2);
  if (q == std::string::npos) {
    return text;
  }
  const std::string code = text.substr(p, q + 2 - p);
  std::string scratch;
  replaceEveryInPlace(text, code, "(Original forum unavailable, sorry)", scratch);
  return text;
}

std::string stripInternalLinks(std::string text) {
  std::string result = std::move(text);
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
