// The replacement of numbered picture codes. The rule: for each position n from 1 to the count,
// every "**PIX" n "FULL**", then every "**PIX" n "**", then every "**PIX" n "LINK**" is
// replaced over the whole text as it is by then, left to right and not overlapping, never
// searching inside what is put in. It must give exactly what those replacements give one after
// the other (literal::replacePictureCodes in the tests' support, and the numbered loop of
// literal::expandMarkupCodes); picture_codes_test and fuzz_markup_codes hold it to that.
//
// Each code is read once, filed by its turn (position, then kind), and the turns are taken in
// order. When no replacement can be part of a new code, one pass over the body settles which
// codes are replaced; otherwise the text is a list of bytes that replacements are spliced into,
// and each replacement is searched, with the bytes around it, for the codes it brings in.
//
// No hash of the text decides anything: codes are read byte by byte and filed under their
// positions in the text, so a collision in a hash table costs time, never a different result.
#include "convert/picture_codes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "convert/spliced_bytes.h"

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

// The general case: the text as a list of bytes that replacements are spliced into, every code
// filed by its turn, the turns taken in order. A replacement is searched, with the bytes
// around it, for the codes it brings in; those of a later turn are filed.
class SplicedText {
 public:
  using Node = SplicedBytes::Node;

  SplicedText(std::string_view body, std::size_t count, TextCache& texts)
      : count_(count), texts_(texts), list_(body) {
    for (Node node = list_.next(SplicedBytes::kHead); node != kNoNode; node = list_.next(node)) {
      fileCodeAt(node);
    }
  }

  std::string run() {
    while (!byTurn_.empty()) {
      const auto first = byTurn_.begin();
      turn_ = first->first;
      const std::vector<Node> starts = std::move(first->second);
      byTurn_.erase(first);
      for (const Node start : chosenInTurn(starts)) {
        replace(start);
      }
    }
    return list_.text();
  }

 private:
  static constexpr Node kNoNode = SplicedBytes::kNoNode;
  static constexpr std::size_t kLongestCode = 30;  // "**PIX" + 19 digits + "LINK**"

  struct Code {
    CodeShape shape;
    Node closing = 0;  // the first byte of its closing "**"
    Node last = 0;
  };

  std::optional<Code> readCodeAt(Node start) const {
    Node node = start;
    Node last = start;
    const auto take = [&]() -> int {
      if (node == kNoNode) {
        return -1;
      }
      last = node;
      const int byte = list_.byte(node);
      node = list_.next(node);
      return byte;
    };
    const std::optional<CodeShape> shape = readCode(take, count_);
    if (!shape) {
      return std::nullopt;
    }
    return Code{*shape, list_.previous(last), last};
  }

  // Files the code that begins at `start`, if there is one still to be replaced.
  void fileCodeAt(Node start) {
    if (list_.byte(start) != '*' || codes_.contains(start)) {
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

  void forget(Node start) {
    const auto code = codes_.find(start);
    if (code != codes_.end()) {
      byClosing_.erase(code->second.closing);
      byLast_.erase(code->second.last);
      codes_.erase(code);
    }
  }

  // The filed code that shares bytes with the one at `start` and begins before it.
  Node sharingBefore(Node start) const {
    if (const auto found = byClosing_.find(start); found != byClosing_.end()) {
      return found->second;
    }
    if (const auto found = byLast_.find(start); found != byLast_.end()) {
      return found->second;
    }
    return kNoNode;
  }

  // The filed code that shares bytes with `code` and begins after it.
  Node sharingAfter(const Code& code) const {
    for (const Node start : {code.closing, code.last}) {
      if (codes_.contains(start)) {
        return start;
      }
    }
    return kNoNode;
  }

  // The codes of this turn that its left-to-right pass replaces: of codes that share bytes,
  // the first, the third, and so on.
  std::vector<Node> chosenInTurn(const std::vector<Node>& starts) const {
    const auto inTurn = [&](Node start) {
      const auto code = codes_.find(start);
      return code != codes_.end() && code->second.shape.turn == *turn_;
    };
    std::vector<Node> chosen;
    std::unordered_map<Node, bool> seen;
    for (const Node start : starts) {
      if (!inTurn(start) || seen.contains(start)) {
        continue;
      }
      Node first = start;
      for (Node left = sharingBefore(first); left != kNoNode && inTurn(left);
           left = sharingBefore(first)) {
        first = left;
      }
      bool take = true;
      for (Node at = first; at != kNoNode && inTurn(at) && !seen.contains(at);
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

  void replace(Node start) {
    const Code code = codes_.at(start);
    forget(sharingBefore(start));
    forget(sharingAfter(code));
    forget(start);
    const Node before = list_.cut(start, code.last);
    const Node lastAdded = list_.linkAfter(before, texts_.text(code.shape));
    // Codes that begin up to a code's length before the new text, or in it.
    Node from = before;
    for (std::size_t n = 1; n < kLongestCode && from != SplicedBytes::kHead; ++n) {
      from = list_.previous(from);
    }
    const Node end = list_.next(lastAdded);
    for (Node node = from == SplicedBytes::kHead ? list_.next(SplicedBytes::kHead) : from;
         node != end && node != kNoNode; node = list_.next(node)) {
      fileCodeAt(node);
    }
  }

  std::size_t count_;
  TextCache& texts_;
  SplicedBytes list_;
  std::optional<Turn> turn_;
  std::unordered_map<Node, Code> codes_;
  std::unordered_map<Node, Node> byClosing_;  // closing "**" to code
  std::unordered_map<Node, Node> byLast_;     // last byte to code
  std::map<Turn, std::vector<Node>> byTurn_;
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
