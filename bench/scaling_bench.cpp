// How the body conversion's time grows with bodies built to make the removal and replacement
// loops do one turn per code: thousands of different "**BG" codes, thousands of different user
// directives, and numbered picture codes of thousands of positions that share their stars or
// whose replacements hold a "*". Each is run at 1x and 4x the size in one run: a time that
// grows as n log n gives a ratio a little above 4, one that grows with the square gives 16.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "base/run_settings.h"
#include "body_bench.h"
#include "convert/audience_rules.h"
#include "convert/markup_codes.h"

namespace jotfeed {
namespace {

constexpr std::string_view kWords = "went down to the river ";

void BM_DistinctArgumentCodes(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string body = makeBody(size, [](std::size_t n) {
    return "**BG#" + std::to_string(n + 1) + "**" + std::string(kWords);
  });
  const EntryPictures none{{}, "2008/04"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(expandMarkupCodes(body, none, "/photos/"));
  }
  reportBytes(state, size);
}

void BM_DistinctUserDirectives(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string body = makeBody(size, [](std::size_t n) {
    return "**USERfriends" + std::to_string(n + 1) + " only END**" + std::string(kWords);
  });
  AudienceSwitches switches;
  switches.includeUserDirectives = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(applyAudienceRules(body, switches));
  }
  reportBytes(state, size);
}

// One position per 40 bytes or so; `prefix` "/photos/" with codes that share their stars,
// or a prefix with a "*".
void numberedCodes(benchmark::State& state, std::string_view prefix, bool shared) {
  const auto size = static_cast<std::size_t>(state.range(0));
  EntryPictures pictures{{}, "2008/04"};
  const std::string body = makeBody(size, [&](std::size_t index) {
    const std::size_t n = index + 1;
    pictures.exportedNames.push_back("river-" + std::to_string(n) + ".jpg");
    const std::string code = "**PIX" + std::to_string(n);
    return shared ? code + "**PIX" + std::to_string(n + 1) + "LINK** " + std::string(kWords)
                  : code + "** " + code + "LINK** " + std::string(kWords);
  });
  pictures.exportedNames.push_back("last.jpg");
  for (auto _ : state) {
    benchmark::DoNotOptimize(expandMarkupCodes(body, pictures, prefix));
  }
  reportBytes(state, size);
}

void BM_NumberedCodesSharingStars(benchmark::State& state) {
  numberedCodes(state, "/photos/", true);
}
void BM_NumberedCodesStarInPrefix(benchmark::State& state) {
  numberedCodes(state, "/photos*/", false);
}

void oneAndFourTimes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DistinctArgumentCodes)->Apply(oneAndFourTimes);
BENCHMARK(BM_DistinctUserDirectives)->Apply(oneAndFourTimes);
BENCHMARK(BM_NumberedCodesSharingStars)->Apply(oneAndFourTimes);
BENCHMARK(BM_NumberedCodesStarInPrefix)->Apply(oneAndFourTimes);

}  // namespace
}  // namespace jotfeed
