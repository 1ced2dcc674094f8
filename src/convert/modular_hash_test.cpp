/*
 * Checks the hash arithmetic from the bottom up: modular products first, then the power tables,
 * four-byte hashing and joining, which build on them. Fast paths are compared with slow
 * step-by-step results. Those slow results use addModulo, multiplyModulo or appendByteHash
 * themselves, so the fixed constants are what exposes a mistake shared by both sides.
 */
#include "convert/modular_hash.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace jotfeed {
namespace {

// a * b modulo the prime by doubling and adding: slow, and plainly right.
std::uint64_t multiplyByDoubling(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  // The product plus a * b stays the same modulo the prime in each round. For a = 5 and b = 6,
  // product goes 0, 10, 30 while a goes 5, 10, 20.
  for (; b != 0; b >>= 1) {
    if ((b & 1) != 0) {
      product = addModulo(product, a);
    }
    a = addModulo(a, a);
  }
  return product;
}

// Products worked out with exact big-number arithmetic: the same values on every system.
TEST(MultiplyModulo, GivesTheExactProductModuloThePrime) {
  struct Case {
    std::uint64_t a, b, product;
  };
  const Case cases[] = {
      {0x0ULL, 0x1ffffffffffffffeULL, 0x0ULL},
      {0x1ULL, 0x1ffffffffffffffeULL, 0x1ffffffffffffffeULL},
      {0x1ffffffffffffffeULL, 0x1ffffffffffffffeULL, 0x1ULL},  // (-1) * (-1)
      {0x1000000000000000ULL, 0x2ULL, 0x1ULL},                 // 2^61 is 1
      {0x1f3d5b79a2c4e6bULL, 0x1f3d5b79a2c4e6bULL, 0x17f00054aa3df862ULL},
      {0x7fffffffULL, 0x7fffffffULL, 0x1fffffff00000002ULL},  // the low halves alone
      {0x80000000ULL, 0x40000000ULL, 0x1ULL},                 // the high halves alone
      {0x1ffffffffffffffdULL, 0x3ULL, 0x1ffffffffffffff9ULL},
      {0x1e54e9bc52e6b438ULL, 0xca264e1269e0d37ULL, 0x1d3a3b2bbdd4601dULL},
      {0x18b8ffaa6a3a450ULL, 0x1a47e104128b2f33ULL, 0x1c7a6eafaf6cb906ULL},
      {0x3031d02892f902bULL, 0x12a6330b5d9dc9f8ULL, 0x1596a9d53a14be97ULL},
      {0x1d1c4bb20ed90475ULL, 0x6deceb981e74ef5ULL, 0x6bd01abebbf695ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(multiplyModulo(c.a, c.b), c.product) << std::hex << c.a << " * " << c.b;
    EXPECT_EQ(multiplyModulo(c.b, c.a), c.product) << std::hex << c.b << " * " << c.a;
  }
}

TEST(MultiplyModulo, MatchesDoublingAndAddingOnRandomFactors) {
  std::mt19937_64 random(61);
  // The upper bound is inclusive, so factors stay below the prime, as multiplyModulo requires.
  std::uniform_int_distribution<std::uint64_t> factor(0, kHashModulus - 1);
  for (int n = 0; n < 20000; ++n) {
    const std::uint64_t a = factor(random);
    const std::uint64_t b = factor(random);
    ASSERT_EQ(multiplyModulo(a, b), multiplyByDoubling(a, b)) << std::hex << a << " * " << b;
  }
}

TEST(BasePowers, MatchesRepeatedMultiplicationAcrossBothTables) {
  // 200001 is 3 * 65536 + 3393, so high_ gets four entries and the loop crosses three boundaries
  // between them.
  const BasePowers powers(200001);
  std::uint64_t power = 1;
  for (std::size_t exponent = 0; exponent <= 200001; ++exponent) {
    ASSERT_EQ(powers(exponent), power) << "exponent " << exponent;
    power = multiplyModulo(power, kHashBase);
  }
  // 65535 is the last exponent read straight from low_; 65536 is the first that multiplies an
  // entry of each table.
  EXPECT_EQ(powers(65535), 0xfe693e87b3bd519ULL);
  EXPECT_EQ(powers(65536), 0xd4e53d4dc3a560eULL);
  EXPECT_EQ(powers(200001), 0xe60317e28885c2cULL);
}

Hashed hashOf(std::string_view text) {
  Hashed hashed;
  for (const char byte : text) {
    hashed.hash = appendByteHash(hashed.hash, static_cast<unsigned char>(byte));
    ++hashed.length;
  }
  return hashed;
}

// Four bytes to a product must give the byte-by-byte hash for every length and every byte
// value, the extremes 0 and 255 included.
TEST(AppendBytesHash, MatchesHashingByteByByte) {
  std::mt19937 random(4);
  // Lengths from 0 to 70 leave every remainder modulo 4, so the byte-by-byte tail runs with zero
  // to three bytes.
  for (std::size_t count = 0; count <= 70; ++count) {
    for (int round = 0; round < 20; ++round) {
      std::vector<unsigned char> bytes(count);
      for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(round == 0 ? 255 : round == 1 ? 0 : random() % 256);
      }
      // Odd rounds start within 1000 of the prime, where additions wrap; even rounds start from
      // the empty string's hash, 0.
      const std::uint64_t start = round % 2 == 0 ? 0 : kHashModulus - 1 - random() % 1000;
      std::uint64_t expected = start;
      for (const unsigned char byte : bytes) {
        expected = appendByteHash(expected, byte);
      }
      ASSERT_EQ(appendBytesHash(start, bytes.data(), count), expected)
          << count << " bytes, round " << round;
    }
  }
}

TEST(BasePowers, JoinsHashesAsIfTheBytesWereHashedInOneRun) {
  const BasePowers powers(16);
  EXPECT_EQ(hashOf("jotfeed").hash, 0x1630fde56badf458ULL);
  // Cuts at 0 and 7 leave one side empty. An empty side has hash 0 and length 0, so joining it
  // must return the other side's hash.
  for (const std::size_t cut : {0, 1, 3, 7}) {
    const std::string_view text = "jotfeed";
    const Hashed joined = powers.join(hashOf(text.substr(0, cut)), hashOf(text.substr(cut)));
    EXPECT_EQ(joined.hash, hashOf(text).hash) << "cut at " << cut;
    EXPECT_EQ(joined.length, text.size());
  }
  // The explicit length keeps the zero byte in the view. It hashes to 0 * kHashBase + 1 = 1, while
  // the empty string stays at 0.
  EXPECT_NE(hashOf(std::string_view("\0", 1)).hash, hashOf("").hash);
}

}  // namespace
}  // namespace jotfeed
