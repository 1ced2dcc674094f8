// The scaler alone on the sizes thumbnails meet most: a camera picture after the JPEG reader's
// 1/8 reduction scaled to 400 and to 80, and a small picture scaled to 80 and to 400.
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "codecs/scaler.h"

namespace {

jotfeed::RgbPicture noisePicture(int width, int height) {
  jotfeed::RgbPicture picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 random(7);
  for (std::uint8_t& value : picture.pixels) {
    value = static_cast<std::uint8_t>(random());
  }
  return picture;
}

void scale(benchmark::State& state) {
  const jotfeed::RgbPicture picture =
      noisePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(jotfeed::scalePicture(picture, static_cast<int>(state.range(2)),
                                                   static_cast<int>(state.range(3))));
  }
}

}  // namespace

BENCHMARK(scale)
    ->Args({500, 375, 400, 300})
    ->Args({375, 500, 300, 400})
    ->Args({500, 375, 80, 60})
    ->Args({640, 480, 80, 60})
    ->Args({800, 600, 400, 300})
    ->Args({4000, 3000, 400, 300})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
