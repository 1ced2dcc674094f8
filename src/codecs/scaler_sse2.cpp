// The scaler's kernel in SSE2, which every x86-64 processor has. It gives exactly the portable
// kernel's bytes: the same 32-bit sums, and saturating packs that clamp as clampToByte does.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/scaler_kernels.h"

namespace jotfeed {

namespace {

// Two source pixels at a time: their channels interleaved as 16-bit values and multiplied by
// the two weights in one step, each channel in its own 32-bit sum.
void filterRowPixels(const std::uint8_t* in, const FilterTaps& taps, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const int width = taps.size();
  const __m128i* pairs = reinterpret_cast<const __m128i*>(taps.pairs.data());
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* pixel = in + static_cast<std::size_t>(taps.start[x]) * 3;
    __m128i sums = _mm_set1_epi32(kHalf);
    for (int j = 0; j < taps.stride; j += 2) {
      const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel));
      const __m128i both = _mm_unpacklo_epi8(left, _mm_srli_epi64(left, 24));
      sums = _mm_add_epi32(sums,
                           _mm_madd_epi16(_mm_unpacklo_epi8(both, zero), _mm_loadu_si128(pairs)));
      ++pairs;
      pixel += 6;
    }
    const __m128i scaled = _mm_srai_epi32(sums, kWeightBits);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(scaled, zero), zero);
    const std::uint32_t rgb = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(out + static_cast<std::size_t>(x) * 3, &rgb, 3);
  }
}

// 16 bytes at a time, all rows summed in registers; the last bytes one by one.
void filterColumnBytes(const std::uint8_t* const* rows, const std::uint32_t* pairs, int pairCount,
                       std::size_t count, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i sums[4];
    for (__m128i& sum : sums) {
      sum = _mm_set1_epi32(kHalf);
    }
    for (int p = 0; p < pairCount; ++p) {
      const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p] + i));
      const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * p + 1] + i));
      const __m128i weights = _mm_set1_epi32(static_cast<int>(pairs[p]));
      const __m128i low = _mm_unpacklo_epi8(upper, lower);
      const __m128i high = _mm_unpackhi_epi8(upper, lower);
      sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), weights));
      sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), weights));
      sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), weights));
      sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), weights));
    }
    const __m128i first =
        _mm_packs_epi32(_mm_srai_epi32(sums[0], kWeightBits), _mm_srai_epi32(sums[1], kWeightBits));
    const __m128i second =
        _mm_packs_epi32(_mm_srai_epi32(sums[2], kWeightBits), _mm_srai_epi32(sums[3], kWeightBits));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
  }
  filterColumnBytesOneByOne(rows, pairs, pairCount, i, count, out);
}

}  // namespace

const ScalerKernel kSse2Kernel{filterRowPixels, filterColumnBytes};
const ScalerKernel& kScalerKernel = kSse2Kernel;

}  // namespace jotfeed
