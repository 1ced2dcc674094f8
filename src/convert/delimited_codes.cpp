#include "convert/delimited_codes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace jotfeed {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A set of positions below a fixed size; the next and the previous member are found in a few
// word operations however far away they are.
class PositionSet {
 public:
  explicit PositionSet(std::size_t size) : size_(size) {
    std::size_t bits = std::max<std::size_t>(size, 1);
    do {
      const std::size_t words = (bits + 63) / 64;
      levels_.emplace_back(words, 0);
      bits = words;
    } while (bits > 1);
  }

  bool has(std::size_t x) const { return (levels_[0][x / 64] >> (x % 64) & 1) != 0; }

  void insert(std::size_t x) {
    for (std::vector<std::uint64_t>& level : levels_) {
      const bool wasEmpty = level[x / 64] == 0;
      level[x / 64] |= std::uint64_t{1} << (x % 64);
      if (!wasEmpty) {
        return;
      }
      x /= 64;
    }
  }

  void erase(std::size_t x) {
    for (std::vector<std::uint64_t>& level : levels_) {
      level[x / 64] &= ~(std::uint64_t{1} << (x % 64));
      if (level[x / 64] != 0) {
        return;
      }
      x /= 64;
    }
  }

  // The smallest member at `x` or after it; kNone when there is none.
  std::size_t next(std::size_t x) const {
    if (x >= size_) {
      return kNone;
    }
    std::size_t level = 0;
    for (;; ++level) {
      if (level == levels_.size() || x / 64 >= levels_[level].size()) {
        return kNone;
      }
      const std::uint64_t above = levels_[level][x / 64] & (~std::uint64_t{0} << (x % 64));
      if (above != 0) {
        x = x / 64 * 64 + static_cast<std::size_t>(std::countr_zero(above));
        break;
      }
      x = x / 64 + 1;
    }
    for (; level > 0; --level) {
      x = x * 64 + static_cast<std::size_t>(std::countr_zero(levels_[level - 1][x]));
    }
    return x;
  }

  // The largest member before `x`; kNone when there is none.
  std::size_t previous(std::size_t x) const {
    if (x == 0) {
      return kNone;
    }
    x = std::min(x, size_) - 1;
    std::size_t level = 0;
    for (;; ++level) {
      if (level == levels_.size()) {
        return kNone;
      }
      const unsigned bit = static_cast<unsigned>(x % 64);
      const std::uint64_t mask =
          bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bit + 1)) - 1;
      const std::uint64_t below = levels_[level][x / 64] & mask;
      if (below != 0) {
        x = x / 64 * 64 + 63 - static_cast<std::size_t>(std::countl_zero(below));
        break;
      }
      if (x / 64 == 0) {
        return kNone;
      }
      x = x / 64 - 1;
    }
    for (; level > 0; --level) {
      x = x * 64 + 63 - static_cast<std::size_t>(std::countl_zero(levels_[level - 1][x]));
    }
    return x;
  }

  // The members in one word of 64 positions, from position 64 * `word` on.
  std::uint64_t word(std::size_t word) const { return levels_[0][word]; }

 private:
  std::size_t size_;
  std::vector<std::vector<std::uint64_t>> levels_;
};

PositionSet everyPosition(std::size_t size) {
  PositionSet all(size);
  for (std::size_t at = 0; at < size; ++at) {
    all.insert(at);
  }
  return all;
}

// Polynomial hashes modulo the prime 2^61 - 1.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1f3d5b79a2c4e6bULL;

__extension__ typedef unsigned __int128 WideProduct;

std::uint64_t multiplyMod(std::uint64_t a, std::uint64_t b) {
  const WideProduct product = static_cast<WideProduct>(a) * b;
  std::uint64_t sum =
      static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
  sum = (sum & kModulus) + (sum >> 61);
  return sum >= kModulus ? sum - kModulus : sum;
}

std::uint64_t addMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kModulus ? sum - kModulus : sum;
}

// kBase to any power up to a limit, from two small tables.
class BasePowers {
 public:
  explicit BasePowers(std::size_t limit)
      : low_(std::min(limit + 1, kLowCount)), high_(limit / kLowCount + 1) {
    low_[0] = 1;
    for (std::size_t k = 1; k < low_.size(); ++k) {
      low_[k] = multiplyMod(low_[k - 1], kBase);
    }
    high_[0] = 1;
    if (high_.size() > 1) {
      const std::uint64_t step = multiplyMod(low_[kLowCount - 1], kBase);
      for (std::size_t k = 1; k < high_.size(); ++k) {
        high_[k] = multiplyMod(high_[k - 1], step);
      }
    }
  }

  std::uint64_t operator()(std::size_t exponent) const {
    return multiplyMod(low_[exponent % kLowCount], high_[exponent / kLowCount]);
  }

 private:
  static constexpr std::size_t kLowCount = 1 << 16;
  std::vector<std::uint64_t> low_;
  std::vector<std::uint64_t> high_;
};

// The hash and the length of a run of bytes.
struct Hashed {
  std::uint64_t hash = 0;
  std::size_t length = 0;
};

// The hashes of the bytes still in the text, over any range of original positions: a segment
// tree over blocks of 64 positions.
class TextHashes {
 public:
  TextHashes(const std::string& text, const PositionSet& kept)
      : text_(text), kept_(kept), powers_(text.size()) {
    blocks_ = (text.size() + 63) / 64;
    leaves_ = std::bit_ceil(std::max<std::size_t>(blocks_, 1));
    nodes_.assign(2 * leaves_, Hashed{});
    for (std::size_t block = 0; block < blocks_; ++block) {
      nodes_[leaves_ + block] = hashBlock(block, 0, 63);
    }
    for (std::size_t node = leaves_ - 1; node > 0; --node) {
      nodes_[node] = join(nodes_[2 * node], nodes_[2 * node + 1]);
    }
  }

  // Takes in the bytes of `block` after some of them left the text.
  void refresh(std::size_t block) {
    std::size_t node = leaves_ + block;
    nodes_[node] = hashBlock(block, 0, 63);
    for (node /= 2; node > 0; node /= 2) {
      nodes_[node] = join(nodes_[2 * node], nodes_[2 * node + 1]);
    }
  }

  // The bytes kept from original position `first` through `last`.
  Hashed range(std::size_t first, std::size_t last) const {
    const std::size_t firstBlock = first / 64;
    const std::size_t lastBlock = last / 64;
    if (firstBlock == lastBlock) {
      return hashBlock(firstBlock, first % 64, last % 64);
    }
    Hashed result = hashBlock(firstBlock, first % 64, 63);
    Hashed right;
    std::size_t from = leaves_ + firstBlock + 1;
    std::size_t to = leaves_ + lastBlock;
    for (; from < to; from /= 2, to /= 2) {
      if ((from & 1) != 0) {
        result = join(result, nodes_[from++]);
      }
      if ((to & 1) != 0) {
        right = join(nodes_[--to], right);
      }
    }
    result = join(result, right);
    return join(result, hashBlock(lastBlock, 0, last % 64));
  }

 private:
  Hashed join(const Hashed& left, const Hashed& right) const {
    return {addMod(multiplyMod(left.hash, powers_(right.length)), right.hash),
            left.length + right.length};
  }

  Hashed hashBlock(std::size_t block, std::size_t firstBit, std::size_t lastBit) const {
    std::uint64_t members = kept_.word(block) >> firstBit;
    if (lastBit - firstBit < 63) {
      members &= (std::uint64_t{1} << (lastBit - firstBit + 1)) - 1;
    }
    Hashed hashed;
    for (; members != 0; members &= members - 1) {
      const std::size_t at =
          block * 64 + firstBit + static_cast<std::size_t>(std::countr_zero(members));
      hashed.hash = addMod(multiplyMod(hashed.hash, kBase),
                           static_cast<unsigned char>(text_[at]) + std::uint64_t{1});
      ++hashed.length;
    }
    return hashed;
  }

  const std::string& text_;
  const PositionSet& kept_;
  BasePowers powers_;
  std::size_t blocks_ = 0;
  std::size_t leaves_ = 0;
  std::vector<Hashed> nodes_;
};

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
        kept_(everyPosition(text.size())),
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

  std::string run() {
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
    std::string result;
    result.reserve(text_.size());
    for (std::size_t at = kept_.next(0); at != kNone; at = kept_.next(at + 1)) {
      result += text_[at];
    }
    return result;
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
  TextHashes hashes_;
  std::unordered_map<std::size_t, Code> codes_;
  std::unordered_map<std::uint64_t, std::set<std::size_t>> byKey_;
};

}  // namespace

void removeDelimitedCodesIndexed(std::string& text, std::string_view opener,
                                 std::string_view closer, std::size_t closerOffset) {
  if (text.empty() || opener.empty() || closer.empty()) {
    return;
  }
  DelimitedCodeRemoval removal(text, opener, closer, closerOffset);
  text = removal.run();
}

}  // namespace jotfeed
