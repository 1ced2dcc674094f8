// The main() of the body conversion benchmarks: the allocator is set up as the program sets it
// up for a run, so that large bodies are not mapped afresh by the system at every step.
#include <benchmark/benchmark.h>

#include "platform/memory.h"

int main(int argc, char** argv) {
  jotfeed::tuneAllocatorForRun();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
