// Polynomial hashes of byte strings modulo the prime 2^61 - 1, in plain 64-bit arithmetic so
// that every compiler and system computes the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jotfeed {

constexpr std::uint64_t kHashModulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kHashBase = 0x1f3d5b79a2c4e6bULL;

// a + b modulo kHashModulus. REQUIRES: a, b < kHashModulus.
inline std::uint64_t addModulo(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kHashModulus ? sum - kHashModulus : sum;
}

// a * b modulo kHashModulus. REQUIRES: a, b < kHashModulus.
//
// With a = ah 2^31 + al and b = bh 2^31 + bl (ah, bh < 2^30; al, bl < 2^31), the product is
// ah bh 2^62 + (al bh + ah bl) 2^31 + al bl, and 2^61 = 1 modulo the prime turns 2^62 into 2
// and m 2^31, with m = mh 2^30 + ml, into mh + ml 2^31. Each term fits 64 bits, their sum too
// (below 2^63 + 2^32), and one fold and one subtraction bring it below the prime.
inline std::uint64_t multiplyModulo(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow31 = (std::uint64_t{1} << 31) - 1;
  constexpr std::uint64_t kLow30 = (std::uint64_t{1} << 30) - 1;
  const std::uint64_t ah = a >> 31;
  const std::uint64_t al = a & kLow31;
  const std::uint64_t bh = b >> 31;
  const std::uint64_t bl = b & kLow31;
  const std::uint64_t middle = al * bh + ah * bl;
  const std::uint64_t sum = 2 * ah * bh + (middle >> 30) + ((middle & kLow30) << 31) + al * bl;
  const std::uint64_t folded = (sum & kHashModulus) + (sum >> 61);
  return folded >= kHashModulus ? folded - kHashModulus : folded;
}

// The hash of a string followed by one more byte. A byte counts as its value plus 1, so that
// leading zero bytes still change the hash.
inline std::uint64_t appendByteHash(std::uint64_t hash, unsigned char byte) {
  return addModulo(multiplyModulo(hash, kHashBase), std::uint64_t{byte} + 1);
}

// The hash of a string and its length in bytes.
struct Hashed {
  std::uint64_t hash = 0;
  std::size_t length = 0;
};

// kHashBase to any power up to a limit, from two tables of some 65,000 entries at most.
class BasePowers {
 public:
  explicit BasePowers(std::size_t limit);

  // REQUIRES: exponent <= limit.
  std::uint64_t operator()(std::size_t exponent) const {
    return multiplyModulo(low_[exponent % kLowCount], high_[exponent / kLowCount]);
  }

  // The hash of `left` followed by `right`.
  Hashed join(const Hashed& left, const Hashed& right) const {
    return {addModulo(multiplyModulo(left.hash, (*this)(right.length)), right.hash),
            left.length + right.length};
  }

 private:
  static constexpr std::size_t kLowCount = std::size_t{1} << 16;
  std::vector<std::uint64_t> low_;
  std::vector<std::uint64_t> high_;
};

}  // namespace jotfeed
