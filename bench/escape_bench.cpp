// escapeXml, the last step of every title and description, on three kinds of diary text of the
// same size: plain English, text of which half the bytes are UTF-8 letters beyond ASCII (Latin,
// Japanese, Cyrillic, Greek, an emoji), and Windows-1252 text. Bytes processed are the input's
// bytes, so MB/s compares across kinds and sizes.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "body_bench.h"
#include "convert/text_cleaning.h"

namespace jotfeed {
namespace {

// A body as the feed writer escapes it: prose with its line ends and a little markup.
const std::string kAscii =
    "<p>Went down to the river this morning and the light was just right for once, \r\n"
    "so I took far too many pictures again & wrote a few lines about it.</p> \r\n";

// 58 of its 118 bytes are beyond ASCII.
const std::string kHalfUtf8 =
    "Caf\xC3\xA9 in Z\xC3\xBCrich \xE2\x80\x93 na\xC3\xAFve, then on to the lake. "
    "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x8F\xE3\x80\x82"
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
    "\xF0\x9F\x98\x80 \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1. A fine day\r\n";

const std::string kWindows1252 =
    "Caf\xE9 in Z\xFCrich \x96 na\xEFve, \x84quoted\x93 and \x80 5, then on to the lake.\r\n";

void BM_EscapeXml(benchmark::State& state, const std::string* segment) {
  const std::string text =
      makeBody(static_cast<std::size_t>(state.range(0)), [&](std::size_t) { return *segment; });
  std::size_t beyondAscii = 0;
  for (const char c : text) {
    beyondAscii += static_cast<unsigned char>(c) > 127 ? 1 : 0;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(escapeXml(text));
  }
  reportBytes(state, text.size());
  state.counters["beyond_ascii_share"] = static_cast<double>(beyondAscii) / text.size();
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  for (const int size : {4 << 10, 64 << 10, 1 << 20}) {
    benchmark->Arg(size);
  }
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_EscapeXml, ascii, &kAscii)->Apply(sizes);
BENCHMARK_CAPTURE(BM_EscapeXml, half_utf8, &kHalfUtf8)->Apply(sizes);
BENCHMARK_CAPTURE(BM_EscapeXml, windows_1252, &kWindows1252)->Apply(sizes);

}  // namespace
}  // namespace jotfeed
