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
constexpr std::uint64_t addModulo(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum >= kHashModulus ? sum - kHashModulus : sum;
}

// a * b modulo kHashModulus. REQUIRES: a, b < kHashModulus.
//
// With a = ah 2^31 + al and b = bh 2^31 + bl (ah, bh < 2^30; al, bl < 2^31), the product is
// ah bh 2^62 + (al bh + ah bl) 2^31 + al bl, and 2^61 = 1 modulo the prime turns 2^62 into 2
// and m 2^31, with m = mh 2^30 + ml, into mh + ml 2^31. Each term fits 64 bits, their sum too
// (below 2^63 + 2^32), and one fold and one subtraction bring it below the prime.
constexpr std::uint64_t multiplyModulo(std::uint64_t a, std::uint64_t b) {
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
constexpr std::uint64_t appendByteHash(std::uint64_t hash, unsigned char byte) {
  return addModulo(multiplyModulo(hash, kHashBase), std::uint64_t{byte} + 1);
}

namespace hash_detail {

// kHashBase^4, and (byte + 1) times kHashBase^k for k = 3, 2, 1: what four bytes in a row add.
struct FourByteTerms {
  std::uint64_t basePower4 = 1;
  std::uint64_t times[3][256] = {};
};

constexpr FourByteTerms makeFourByteTerms() {
  FourByteTerms terms;
  std::uint64_t power = 1;
  for (int k = 2; k >= 0; --k) {
    power = multiplyModulo(power, kHashBase);
    for (std::uint64_t byte = 0; byte < 256; ++byte) {
      terms.times[k][byte] = multiplyModulo(byte + 1, power);
    }
  }
  terms.basePower4 = multiplyModulo(power, kHashBase);
  return terms;
}

inline constexpr FourByteTerms kFourByteTerms = makeFourByteTerms();

}  // namespace hash_detail

// The hash of a string followed by `count` more bytes: what appendByteHash gives byte by byte,
// with one product for every four bytes instead of one for each.
inline std::uint64_t appendBytesHash(std::uint64_t hash, const unsigned char* bytes,
                                     std::size_t count) {
  const hash_detail::FourByteTerms& terms = hash_detail::kFourByteTerms;
  std::size_t at = 0;
  for (; at + 4 <= count; at += 4) {
    // Four terms below the prime and a byte: the sum stays below 2^63, one fold reduces it.
    const std::uint64_t sum = terms.times[0][bytes[at]] + terms.times[1][bytes[at + 1]] +
                              terms.times[2][bytes[at + 2]] + bytes[at + 3] + 1;
    const std::uint64_t folded = (sum & kHashModulus) + (sum >> 61);
    const std::uint64_t added = folded >= kHashModulus ? folded - kHashModulus : folded;
    hash = addModulo(multiplyModulo(hash, terms.basePower4), added);
  }
  for (; at < count; ++at) {
    hash = appendByteHash(hash, bytes[at]);
  }
  return hash;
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
    if (exponent < kLowCount) {
      return low_[exponent];  // most are: the product with high_[0], 1, is left out
    }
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
