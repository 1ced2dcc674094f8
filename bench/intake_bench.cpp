// Throughput of reading a large dump into the entry table.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "intake/diary_dump.h"

namespace {

void readLargeDump(benchmark::State& state) {
  const char* path = std::getenv("JOTFEED_BENCH_DUMP");
  if (path == nullptr) {
    state.SkipWithError("set JOTFEED_BENCH_DUMP to a dump made by make_large_dump.py");
    return;
  }
  // A path that names no file throws here, before any turn is timed.
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    int lastEntryNumber = 0;
    jotfeed::EntryTable table = jotfeed::readDiaryFile(path, lastEntryNumber);
    // The table is destroyed as each turn ends, so freeing it is timed too.
    benchmark::DoNotOptimize(table.entryCount);
  }
  state.SetBytesProcessed(state.iterations() * size);
}
// Wall-clock time sets the MB/s, so waiting for the file counts as well as processor time.
BENCHMARK(readLargeDump)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
