// The per-entry conversion the feed writer calls, on generated bodies of growing size with a
// fixed density of markup codes and anchors. Bytes processed are the body's bytes, so MB/s
// compares across sizes: a step that is linear in the body shows the same MB/s.
//
// Two kinds of bodies: "Reused" codes come from a small fixed set, as a diary writer repeats
// the same few codes (the count of distinct codes stays fixed as the body grows); "Distinct"
// codes differ in every occurrence (the count of distinct codes grows with the body). The
// removal loops treat one distinct code per pass over the body, so on "Distinct" bodies their
// time grows with size times the number of distinct codes.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "base/run_settings.h"
#include "body_bench.h"
#include "convert/audience_rules.h"
#include "convert/entry_conversion.h"
#include "convert/markup_codes.h"
#include "convert/text_cleaning.h"

namespace jotfeed {
namespace {

constexpr std::size_t kSegmentBytes = 1024;

const std::string kProse =
    "Went down to the river this morning and the light was just right for once, \r\n"
    "so I took far too many pictures again & wrote a few lines about it. \r\n";

// About one kilobyte: prose lines and, once each, an argument code, a site-only code, a
// picture code, a picture address code, a relative anchor, a site anchor, a user directive
// and a forum link. `key` numbers the codes: reused bodies cycle through a few keys.
std::string makeSegment(std::size_t key) {
  const std::string k = std::to_string(key);
  std::string segment;
  segment += kProse;
  segment += "**BG#" + k + "**Colours today. **TC** \r\n";
  segment += kProse;
  segment += "**PIX" + std::to_string(key % 5 + 1) + "** and the address **PIX2LINK** \r\n";
  segment += "See <a href=\"diary/" + k + "\">the day before</a> or ";
  segment += "<a href=\"https://www.oku-diary.example/user/" + k + "\">my page</a>. \r\n";
  segment += "**USERfriends" + k + " only END** **RANDOM:" + k + "** \r\n";
  segment += "Old thread: **F-LINK:" + k + "** **ALINK** \r\n";
  while (segment.size() < kSegmentBytes) {
    segment += "More words. \r\n";
  }
  return segment;
}

std::string makeCodedBody(std::size_t size, bool distinct) {
  return makeBody(size, [&](std::size_t n) { return makeSegment(distinct ? n : n % 8); });
}

RunSettings includeEverything() {
  RunSettings settings;
  settings.audience = {true, true, true, true, true};
  settings.stripLinks = true;
  return settings;
}

const EntryPictures kPictures{{"river-1.jpg", "river-2.jpg", "404", "river-4.png", "river-5.gif"},
                              "2008/04"};

// The title and description of one entry's item, as the feed writer makes them.
std::string convertEntry(const DiaryEntry& entry, const RunSettings& settings) {
  std::optional<std::string> body = cleanEntryBody(entry.body, entry.date, settings);
  return itemTitle(entry.title) +
         itemDescription(std::move(body.value()), kPictures, settings.imagePrefix);
}

void convertBodies(benchmark::State& state, bool distinct) {
  DiaryEntry entry;
  entry.date = "2008/04/25 14:05";
  entry.title = "<b>River</b> & <i>light</i>";
  entry.body = makeCodedBody(static_cast<std::size_t>(state.range(0)), distinct);
  RunSettings settings = includeEverything();
  settings.imagePrefix = "/photos/";
  for (auto _ : state) {
    benchmark::DoNotOptimize(convertEntry(entry, settings));
  }
  reportBytes(state, entry.body.size());
}

void BM_ConvertEntry(benchmark::State& state, bool distinct) {
  convertBodies(state, distinct);
}

// Single steps, to show which one carries the time.
template <typename Step>
void runStep(benchmark::State& state, bool distinct, Step step) {
  const std::string body = makeCodedBody(static_cast<std::size_t>(state.range(0)), distinct);
  for (auto _ : state) {
    benchmark::DoNotOptimize(step(body));
  }
  reportBytes(state, body.size());
}

void BM_AudienceRules(benchmark::State& state, bool distinct) {
  const RunSettings settings = includeEverything();
  runStep(state, distinct, [&](const std::string& body) {
    return applyAudienceRules(body, settings.audience).body;
  });
}
void BM_AnchorScans(benchmark::State& state, bool distinct) {
  runStep(state, distinct, [](const std::string& body) {
    return stripInternalLinks(replaceForumLinks(absolutizeLinks(body)));
  });
}
void BM_MarkupCodes(benchmark::State& state, bool distinct) {
  runStep(state, distinct,
          [](const std::string& body) { return expandMarkupCodes(body, kPictures, "/photos/"); });
}
void BM_EscapeXml(benchmark::State& state) {
  runStep(state, false, [](const std::string& body) { return escapeXml(body); });
}
void BM_StripTagsManyTags(benchmark::State& state) {
  std::string title;
  while (title.size() < static_cast<std::size_t>(state.range(0))) {
    title += "<b>x</b> ";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(stripTags(title));
  }
  reportBytes(state, title.size());
}

void bodySizes(benchmark::internal::Benchmark* benchmark) {
  for (const int size : {4 << 10, 64 << 10, 256 << 10, 1 << 20}) {
    benchmark->Arg(size);
  }
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ConvertEntry, reused, false)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_ConvertEntry, distinct, true)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_AudienceRules, reused, false)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_AudienceRules, distinct, true)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_AnchorScans, reused, false)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_AnchorScans, distinct, true)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_MarkupCodes, reused, false)->Apply(bodySizes);
BENCHMARK_CAPTURE(BM_MarkupCodes, distinct, true)->Apply(bodySizes);
BENCHMARK(BM_EscapeXml)->Apply(bodySizes);
BENCHMARK(BM_StripTagsManyTags)->Apply(bodySizes);

}  // namespace
}  // namespace jotfeed
