// What the body conversion benchmarks share: generated bodies of an exact size, and the bytes
// processed that let MB/s compare across sizes. Their main() is in body_bench_main.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

namespace jotfeed {

// Segments segment(0), segment(1), ... one after the other, cut to `size` bytes.
template <typename Segment>
std::string makeBody(std::size_t size, Segment segment) {
  std::string body;
  for (std::size_t n = 0; body.size() < size; ++n) {
    body += segment(n);
  }
  body.resize(size);
  return body;
}

inline void reportBytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

}  // namespace jotfeed
