#include "convert/picture_codes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jotfeed {

namespace {

constexpr std::string_view kOpener = "**PIX";

// The order in which codes are replaced: by position, then by kind.
using Turn = std::uint64_t;

Turn turnOf(std::size_t position, PictureCodeKind kind) {
  return static_cast<Turn>(position) * 3 + static_cast<Turn>(kind);
}

// One code: its turn, its position and kind, and its length. A code holds "**" only at its two
// ends, so two codes share bytes only when the next one begins on the closing "**" of the one
// before (both its stars, or the last one); a code shares bytes with at most one code on
// either side.
struct CodeShape {
  Turn turn = 0;
  std::size_t position = 0;
  PictureCodeKind kind = PictureCodeKind::Numbered;
  std::size_t length = 0;
};

// The code that begins where `take` reads from, if one does: "**PIX", a position from 1 to
// `count` without a leading zero, then "**", "FULL**" or "LINK**". `take` gives the next byte,
// or -1 at the end of the text.
template <typename Take>
std::optional<CodeShape> readCode(Take take, std::size_t count) {
  constexpr std::size_t kMaxDigits = 19;  // a number that fits 64 bits for sure
  for (const char byte : kOpener) {
    if (take() != static_cast<unsigned char>(byte)) {
      return std::nullopt;
    }
  }
  int byte = take();
  if (byte < '1' || byte > '9') {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; byte >= '0' && byte <= '9'; byte = take(), ++digits) {
    if (digits < kMaxDigits) {
      value = value * 10 + static_cast<std::uint64_t>(byte - '0');
    }
  }
  if (digits > kMaxDigits || value > count) {
    return std::nullopt;
  }
  CodeShape code;
  code.position = static_cast<std::size_t>(value);
  std::string_view rest;
  if (byte == '*') {
    code.kind = PictureCodeKind::Numbered;
    rest = "*";
  } else if (byte == 'F') {
    code.kind = PictureCodeKind::FullSize;
    rest = "ULL**";
  } else if (byte == 'L') {
    code.kind = PictureCodeKind::Address;
    rest = "INK**";
  } else {
    return std::nullopt;
  }
  for (const char expected : rest) {
    if (take() != static_cast<unsigned char>(expected)) {
      return std::nullopt;
    }
  }
  code.turn = turnOf(code.position, code.kind);
  code.length = kOpener.size() + digits + 1 + rest.size();
  return code;
}

// The replacement texts, each made once.
class TextCache {
 public:
  explicit TextCache(const PictureCodeText& textOf) : textOf_(textOf) {}

  const std::string& text(const CodeShape& code) {
    const auto found = texts_.find(code.turn);
    if (found != texts_.end()) {
      return found->second;
    }
    return texts_.emplace(code.turn, textOf_(code.position, code.kind)).first->second;
  }

 private:
  const PictureCodeText& textOf_;
  std::unordered_map<Turn, std::string> texts_;
};

// Whether `text`, once put in, can be part of a code that was not there before. A code holds
// "*" only in its two ends, and between them only "PIX", digits and "FULL" or "LINK": a text
// without a "*" can be part of a new code only as a whole, between its ends, and only when it
// holds nothing but those bytes. An empty text joins the bytes on its two sides.
bool canBePartOfNewCode(std::string_view text) {
  return text.find('*') != std::string_view::npos ||
         text.find_first_not_of("0123456789FIKLNPUX") == std::string_view::npos;
}

// When no replacement can be part of a new code, no turn brings one in: each code of the body
// is replaced in its turn unless a code it shares bytes with was replaced before it (in an
// earlier turn, or earlier in the same turn, which goes left to right). nullopt when a
// replacement can be part of a new code.
std::optional<std::string> replaceWithoutNewCodes(std::string_view body, std::size_t count,
                                                  TextCache& texts) {
  struct Found {
    std::size_t start;
    CodeShape shape;
  };
  std::vector<Found> codes;
  for (std::size_t at = body.find(kOpener); at != std::string_view::npos;
       at = body.find(kOpener, at + 1)) {
    std::size_t read = at;
    const auto take = [&]() -> int {
      return read < body.size() ? static_cast<unsigned char>(body[read++]) : -1;
    };
    if (const std::optional<CodeShape> code = readCode(take, count)) {
      codes.push_back({at, *code});
    }
  }
  std::vector<std::size_t> order(codes.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(codes[a].shape.turn, codes[a].start) <
           std::pair(codes[b].shape.turn, codes[b].start);
  });
  const auto ends = [&](std::size_t i) { return codes[i].start + codes[i].shape.length; };
  std::vector<bool> replaced(codes.size(), false);
  for (const std::size_t i : order) {
    const bool leftTaken = i > 0 && replaced[i - 1] && ends(i - 1) > codes[i].start;
    const bool rightTaken = i + 1 < codes.size() && replaced[i + 1] && codes[i + 1].start < ends(i);
    replaced[i] = !leftTaken && !rightTaken;
  }
  std::string result;
  result.reserve(body.size() + body.size() / 4);
  std::size_t done = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (!replaced[i]) {
      continue;
    }
    const std::string& text = texts.text(codes[i].shape);
    if (canBePartOfNewCode(text)) {
      return std::nullopt;
    }
    result.append(body.substr(done, codes[i].start - done));
    result += text;
    done = ends(i);
  }
  result.append(body.substr(done));
  return result;
}

// A growing array kept in blocks of a fixed size: it never moves what it holds, and its blocks
// stay small enough to be taken from the heap and used again.
template <typename T>
class BlockArray {
 public:
  void push_back(T value) {
    if (size_ % kBlockSize == 0) {
      blocks_.emplace_back();
    }
    blocks_.back().push_back(value);
    ++size_;
  }
  T& operator[](std::size_t at) { return blocks_[at / kBlockSize][at % kBlockSize]; }
  const T& operator[](std::size_t at) const { return blocks_[at / kBlockSize][at % kBlockSize]; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

// The general case: the text as a list of bytes that replacements are spliced into, every code
// filed by its turn, the turns taken in order. A replacement is searched, with the bytes
// around it, for the codes it brings in; those of a later turn are filed.
class SplicedText {
 public:
  SplicedText(std::string_view body, std::size_t count, TextCache& texts)
      : count_(count), texts_(texts) {
    bytes_.push_back(0);  // the node before the text
    next_.push_back(kNoNode);
    previous_.push_back(kNoNode);
    linkAfter(0, body);
    for (std::uint32_t node = next_[0]; node != kNoNode; node = next_[node]) {
      fileCodeAt(node);
    }
  }

  std::string run() {
    while (!byTurn_.empty()) {
      const auto first = byTurn_.begin();
      turn_ = first->first;
      const std::vector<std::uint32_t> starts = std::move(first->second);
      byTurn_.erase(first);
      for (const std::uint32_t start : chosenInTurn(starts)) {
        replace(start);
      }
    }
    std::string result;
    for (std::uint32_t node = next_[0]; node != kNoNode; node = next_[node]) {
      result += static_cast<char>(bytes_[node]);
    }
    return result;
  }

 private:
  static constexpr std::uint32_t kNoNode = static_cast<std::uint32_t>(-1);
  static constexpr std::size_t kLongestCode = 30;  // "**PIX" + 19 digits + "LINK**"

  struct Code {
    CodeShape shape;
    std::uint32_t closing = 0;  // the first byte of its closing "**"
    std::uint32_t last = 0;
  };

  // Links the bytes of `text` in after `node`; the last node linked, or `node` for no bytes.
  std::uint32_t linkAfter(std::uint32_t node, std::string_view text) {
    const std::uint32_t after = next_[node];
    for (const char byte : text) {
      const auto added = static_cast<std::uint32_t>(bytes_.size());
      bytes_.push_back(static_cast<unsigned char>(byte));
      next_.push_back(after);
      previous_.push_back(node);
      next_[node] = added;
      node = added;
    }
    if (after != kNoNode) {
      previous_[after] = node;
    }
    return node;
  }

  std::optional<Code> readCodeAt(std::uint32_t start) const {
    std::uint32_t node = start;
    std::uint32_t last = start;
    const auto take = [&]() -> int {
      if (node == kNoNode) {
        return -1;
      }
      last = node;
      const int byte = bytes_[node];
      node = next_[node];
      return byte;
    };
    const std::optional<CodeShape> shape = readCode(take, count_);
    if (!shape) {
      return std::nullopt;
    }
    return Code{*shape, previous_[last], last};
  }

  // Files the code that begins at `start`, if there is one still to be replaced.
  void fileCodeAt(std::uint32_t start) {
    if (bytes_[start] != '*' || codes_.contains(start)) {
      return;
    }
    const std::optional<Code> code = readCodeAt(start);
    if (!code || (turn_ && code->shape.turn <= *turn_)) {
      return;
    }
    codes_.emplace(start, *code);
    byClosing_.emplace(code->closing, start);
    byLast_.emplace(code->last, start);
    byTurn_[code->shape.turn].push_back(start);
  }

  void forget(std::uint32_t start) {
    const auto code = codes_.find(start);
    if (code != codes_.end()) {
      byClosing_.erase(code->second.closing);
      byLast_.erase(code->second.last);
      codes_.erase(code);
    }
  }

  // The filed code that shares bytes with the one at `start` and begins before it.
  std::uint32_t sharingBefore(std::uint32_t start) const {
    if (const auto found = byClosing_.find(start); found != byClosing_.end()) {
      return found->second;
    }
    if (const auto found = byLast_.find(start); found != byLast_.end()) {
      return found->second;
    }
    return kNoNode;
  }

  // The filed code that shares bytes with `code` and begins after it.
  std::uint32_t sharingAfter(const Code& code) const {
    for (const std::uint32_t start : {code.closing, code.last}) {
      if (codes_.contains(start)) {
        return start;
      }
    }
    return kNoNode;
  }

  // The codes of this turn that its left-to-right pass replaces: of codes that share bytes,
  // the first, the third, and so on.
  std::vector<std::uint32_t> chosenInTurn(const std::vector<std::uint32_t>& starts) const {
    const auto inTurn = [&](std::uint32_t start) {
      const auto code = codes_.find(start);
      return code != codes_.end() && code->second.shape.turn == *turn_;
    };
    std::vector<std::uint32_t> chosen;
    std::unordered_map<std::uint32_t, bool> seen;
    for (const std::uint32_t start : starts) {
      if (!inTurn(start) || seen.contains(start)) {
        continue;
      }
      std::uint32_t first = start;
      for (std::uint32_t left = sharingBefore(first); left != kNoNode && inTurn(left);
           left = sharingBefore(first)) {
        first = left;
      }
      bool take = true;
      for (std::uint32_t at = first; at != kNoNode && inTurn(at) && !seen.contains(at);
           at = sharingAfter(codes_.at(at))) {
        seen[at] = true;
        if (take) {
          chosen.push_back(at);
        }
        take = !take;
      }
    }
    return chosen;
  }

  void replace(std::uint32_t start) {
    const Code code = codes_.at(start);
    forget(sharingBefore(start));
    forget(sharingAfter(code));
    forget(start);
    const std::uint32_t before = previous_[start];
    const std::uint32_t after = next_[code.last];
    next_[before] = after;
    if (after != kNoNode) {
      previous_[after] = before;
    }
    const std::string& text = texts_.text(code.shape);
    const std::uint32_t lastAdded = linkAfter(before, text);
    // Codes that begin up to a code's length before the new text, or in it.
    std::uint32_t from = before;
    for (std::size_t n = 1; n < kLongestCode && from != 0; ++n) {
      from = previous_[from];
    }
    const std::uint32_t end = next_[lastAdded];
    for (std::uint32_t node = from == 0 ? next_[0] : from; node != end && node != kNoNode;
         node = next_[node]) {
      fileCodeAt(node);
    }
  }

  std::size_t count_;
  TextCache& texts_;
  BlockArray<unsigned char> bytes_;
  BlockArray<std::uint32_t> next_;
  BlockArray<std::uint32_t> previous_;
  std::optional<Turn> turn_;
  std::unordered_map<std::uint32_t, Code> codes_;
  std::unordered_map<std::uint32_t, std::uint32_t> byClosing_;  // closing "**" to code
  std::unordered_map<std::uint32_t, std::uint32_t> byLast_;     // last byte to code
  std::map<Turn, std::vector<std::uint32_t>> byTurn_;
};

}  // namespace

std::string replacePictureCodes(std::string_view body, std::size_t count,
                                const PictureCodeText& textOf) {
  TextCache texts(textOf);
  if (std::optional<std::string> replaced = replaceWithoutNewCodes(body, count, texts)) {
    return std::move(*replaced);
  }
  SplicedText text(body, count, texts);
  return text.run();
}

}  // namespace jotfeed
