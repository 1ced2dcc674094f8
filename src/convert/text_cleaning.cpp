#include "convert/text_cleaning.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "convert/text_edits.h"
#include "text/characters.h"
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

// What escapeXml does with each byte: keeps it, removes it, reads a character beyond ASCII from
// it, or from 3 on writes the entity of that index.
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
        passOn();  // the buffer holds far more than any entity or character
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

// Writes what the byte beyond ASCII at `at` starts, where it does not start a character kept
// as it stands, and returns the position of the last byte read. Control bytes go before the
// characters are read, so a sequence they split is still one character: its bytes are
// gathered past them.
[[gnu::noinline]] std::size_t appendCharacterAt(EscapedText& out, std::string_view text,
                                                std::size_t at) {
  const TextCharacter character = readCharacter(text, at);
  if (character.isUtf8) {
    return at + character.length - 1;  // a character a feed leaves out
  }
  const std::size_t nearEnd = std::min(text.size(), at + 4);
  const bool splitByControl =
      std::any_of(text.begin() + at + 1, text.begin() + nearEnd,
                  [](char c) { return isControlByte(static_cast<unsigned char>(c)); });
  if (splitByControl) {
    char gathered[4];
    std::size_t positions[4];
    std::size_t count = 0;
    for (std::size_t p = at; p < text.size() && count < 4; ++p) {
      if (!isControlByte(static_cast<unsigned char>(text[p]))) {
        gathered[count] = text[p];
        positions[count++] = p;
      }
    }
    const TextCharacter joined = readCharacter(std::string_view(gathered, count), 0);
    if (joined.isUtf8) {
      if (!isLeftOutCharacter(joined.code)) {
        out.appendShort(std::string_view(gathered, joined.length));
      }
      return positions[joined.length - 1];
    }
  }
  if (!isLeftOutCharacter(character.code)) {
    // A Windows-1252 character takes two or three bytes.
    const char32_t code = character.code;
    const char bytes[3] = {static_cast<char>(code < 0x800 ? 0xC0 | code >> 6 : 0xE0 | code >> 12),
                           static_cast<char>(0x80 | ((code < 0x800 ? code : code >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (code & 0x3F))};
    out.appendShort(std::string_view(bytes, code < 0x800 ? 2 : 3));
  }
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

// The position after the characters beyond ASCII from `at` on that a feed keeps as they stand:
// well-formed sequences of characters a feed may hold. Out of line, so that the loop over plain
// ASCII keeps its registers.
[[gnu::noinline]] std::size_t afterKeptCharacters(std::string_view text, std::size_t at) {
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) {
    const TextCharacter character = readCharacter(text, at);
    if (!character.isUtf8 || isLeftOutCharacter(character.code)) {
      break;
    }
    at += character.length;
  }
  return at;
}

// One pass gives what removing the control bytes, then five replacements in a row, ampersand
// first, then writing the bytes beyond ASCII as UTF-8 give: no entity holds any of the five
// characters except its own leading ampersand, and none holds a control byte or a byte beyond
// ASCII. A well-formed sequence of a character a feed may hold stays in the run of plain bytes.
void escapeInto(EscapedText& result, std::string_view text) {
  const std::size_t size = text.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const treatments = kTreatment.data();
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (true) {
    const unsigned char* plain = bytes + at;
    while (plain != bytes + size && treatments[*plain] == kKept) {
      ++plain;
    }
    at = static_cast<std::size_t>(plain - bytes);
    if (at == size) {
      break;
    }
    const unsigned char treatment = kTreatment[static_cast<unsigned char>(text[at])];
    if (treatment == kBeyondAscii) {
      const std::size_t past = afterKeptCharacters(text, at);
      if (past != at) {
        at = past;  // the run of plain bytes goes on
        continue;
      }
    }
    if (at != runStart) {
      result.appendRun(text.data() + runStart, at - runStart);
    }
    if (treatment == kBeyondAscii) {
      at = appendCharacterAt(result, text, at);
    } else if (treatment != kRemoved) {
      result.appendShort(kEntities[treatment]);
    }
    ++at;
    runStart = at;
  }
  if (at != runStart) {
    result.appendRun(text.data() + runStart, at - runStart);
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
  ScratchCopy scratch;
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
  ScratchCopy scratch;
  replaceEveryInPlace(text, code, "(Original forum unavailable, sorry)", scratch);
  return text;
}

std::string stripInternalLinks(std::string text) {
  std::string result = std::move(text);
  ScratchCopy scratch;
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
