// The indexed removal of delimited codes. The rule: while the text holds the opener, the code
// runs from the first opener through the end of the first closer that begins `closerOffset`
// bytes after it or later, and every copy of that code is removed, left to right and not
// overlapping; an opener left without a closer ends the loop. It must give exactly what the
// plain loop gives (literal::removeDelimited in the tests' support, which searches and removes
// over the whole text each turn); the unit tests and fuzz_delimited_codes hold it to that.
//
// The text is never moved: bytes leave a set of kept positions. Every opener's code is filed
// under a hash of its bytes, so a turn visits only the openers filed with the same hash, and
// after a turn only the openers whose code reached into a removed copy are hashed again.
//
// A hash only groups openers whose codes may be equal. Each one is compared byte by byte with
// the turn's code before it is removed, and every true copy has the same bytes and so the same
// hash; a collision costs a comparison and never changes the result.
#include "convert/delimited_codes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "convert/kept_text_hashes.h"
#include "convert/modular_hash.h"
#include "convert/position_set.h"
#include "platform/memory.h"

namespace jotfeed {

namespace {

constexpr std::size_t kNone = PositionSet::kNone;

// The code of an opener: its key (hash and length) and the original position of its last byte.
struct Code {
  std::uint64_t key = 0;
  std::size_t last = 0;
};

// One removed copy of a code: original positions of its first and last byte.
struct Removed {
  std::size_t first = 0;
  std::size_t last = 0;
};

class DelimitedCodeRemoval {
 public:
  DelimitedCodeRemoval(const std::string& text, std::string_view opener, std::string_view closer,
                       std::size_t closerOffset)
      : text_(text),
        opener_(opener),
        closer_(closer),
        closerOffset_(closerOffset),
        kept_(PositionSet::full(text.size())),
        openers_(text.size()),
        closers_(text.size()),
        hashes_(text, kept_) {
    for (std::size_t at = text_.find(opener_); at != std::string::npos;
         at = text_.find(opener_, at + 1)) {
      openers_.insert(at);
    }
    for (std::size_t at = text_.find(closer_); at != std::string::npos;
         at = text_.find(closer_, at + 1)) {
      closers_.insert(at);
    }
    for (std::size_t at = openers_.next(0); at != kNone; at = openers_.next(at + 1)) {
      takeCode(at);
    }
  }

  // The original positions of the bytes that stay.
  PositionSet run() {
    for (;;) {
      const std::size_t first = openers_.next(0);
      if (first == kNone) {
        break;
      }
      const auto code = codes_.find(first);
      if (code == codes_.end()) {
        break;  // the first opener is left open: so is every later one
      }
      const std::string copy = keptBytes(first, code->second.last);
      const std::set<std::size_t>& sameKey = byKey_.at(code->second.key);
      const std::vector<std::size_t> candidates(sameKey.begin(), sameKey.end());
      std::vector<Removed> removed;
      for (const std::size_t at : candidates) {
        if ((!removed.empty() && at <= removed.back().last) || !holdsAt(at, copy)) {
          continue;
        }
        removed.push_back(removeBytes(at, copy.size()));
      }
      mendAround(removed);
    }
    return std::move(kept_);
  }

 private:
  // The kept byte `steps` kept bytes after `at`; kNone past the end.
  std::size_t stepsAfter(std::size_t at, std::size_t steps) const {
    for (; steps > 0 && at != kNone; --steps) {
      at = kept_.next(at + 1);
    }
    return at;
  }

  bool holdsAt(std::size_t at, std::string_view sought) const {
    for (const char byte : sought) {
      if (at == kNone || text_[at] != byte) {
        return false;
      }
      at = kept_.next(at + 1);
    }
    return true;
  }

  std::string keptBytes(std::size_t first, std::size_t last) const {
    std::string bytes;
    for (std::size_t at = first; at != kNone && at <= last; at = kept_.next(at + 1)) {
      bytes += text_[at];
    }
    return bytes;
  }

  std::optional<Code> findCode(std::size_t at) const {
    const std::size_t searchFrom = stepsAfter(at, closerOffset_);
    if (searchFrom == kNone) {
      return std::nullopt;
    }
    const std::size_t closerAt = closers_.next(searchFrom);
    if (closerAt == kNone) {
      return std::nullopt;
    }
    const std::size_t last = stepsAfter(closerAt, closer_.size() - 1);
    const Hashed hashed = hashes_.range(at, last);
    const std::uint64_t key = hashed.hash ^ (hashed.length * 0x9e3779b97f4a7c15ULL);
    return Code{key, last};
  }

  void dropCode(std::size_t at) {
    const auto code = codes_.find(at);
    if (code == codes_.end()) {
      return;
    }
    const auto sameKey = byKey_.find(code->second.key);
    sameKey->second.erase(at);
    if (sameKey->second.empty()) {
      byKey_.erase(sameKey);
    }
    codes_.erase(code);
  }

  // Looks up the code of the opener at `at` again and files it under its key.
  void takeCode(std::size_t at) {
    dropCode(at);
    if (const std::optional<Code> code = findCode(at)) {
      codes_.emplace(at, *code);
      byKey_[code->key].insert(at);
    }
  }

  Removed removeBytes(std::size_t first, std::size_t count) {
    std::size_t at = first;
    std::size_t last = first;
    std::size_t block = first / 64;
    for (std::size_t n = 0; n < count; ++n) {
      last = at;
      if (at / 64 != block) {
        hashes_.refresh(block);
        block = at / 64;
      }
      kept_.erase(at);
      if (openers_.has(at)) {
        openers_.erase(at);
        dropCode(at);
      }
      if (closers_.has(at)) {
        closers_.erase(at);
      }
      at = kept_.next(at + 1);
    }
    hashes_.refresh(block);
    return {first, last};
  }

  // After a turn's removals: an opener or a closer may have appeared or gone where bytes met,
  // and the openers whose code reached into a removed copy have a new code.
  void mendAround(const std::vector<Removed>& removed) {
    const std::size_t reach = std::max(opener_.size(), closer_.size()) - 1;
    std::vector<std::size_t> rechecked;
    for (const Removed& copy : removed) {
      std::size_t at = kept_.previous(copy.first);
      for (std::size_t n = 0; n < reach && at != kNone; ++n, at = kept_.previous(at)) {
        if (holdsAt(at, closer_)) {
          closers_.insert(at);
        } else if (closers_.has(at)) {
          closers_.erase(at);
        }
        if (holdsAt(at, opener_)) {
          openers_.insert(at);
          rechecked.push_back(at);
        } else if (openers_.has(at)) {
          openers_.erase(at);
          dropCode(at);
        }
      }
    }
    std::unordered_set<std::size_t> mended;
    for (auto copy = removed.rbegin(); copy != removed.rend(); ++copy) {
      const std::size_t after = kept_.next(copy->last + 1);
      for (std::size_t at = openers_.previous(after == kNone ? text_.size() : after); at != kNone;
           at = openers_.previous(at)) {
        if (mended.contains(at)) {
          continue;
        }
        const auto code = codes_.find(at);
        if (code != codes_.end() && code->second.last < copy->first) {
          break;
        }
        takeCode(at);
        mended.insert(at);
      }
    }
    for (const std::size_t at : rechecked) {
      if (openers_.has(at) && !mended.contains(at)) {
        takeCode(at);
      }
    }
  }

  const std::string& text_;
  std::string_view opener_;
  std::string_view closer_;
  std::size_t closerOffset_;
  PositionSet kept_;
  PositionSet openers_;
  PositionSet closers_;
  KeptTextHashes hashes_;
  std::unordered_map<std::size_t, Code> codes_;
  std::unordered_map<std::uint64_t, std::set<std::size_t>> byKey_;
};

}  // namespace

void removeDelimitedCodesIndexed(std::string& text, std::string_view opener,
                                 std::string_view closer, std::size_t closerOffset) {
  if (text.empty() || opener.empty() || closer.empty()) {
    return;
  }
  {
    const PositionSet kept = DelimitedCodeRemoval(text, opener, closer, closerOffset).run();
    // With the index gone, the bytes that stay move forward within the text itself: a long
    // text is not held twice, nor next to its index.
    std::size_t write = 0;
    for (std::size_t at = kept.next(0); at != kNone; at = kept.next(at + 1)) {
      text[write++] = text[at];
    }
    text.resize(write);
  }
  releaseCopiesOf(text.size());  // the index's room, before the next step copies the text
}

}  // namespace jotfeed
