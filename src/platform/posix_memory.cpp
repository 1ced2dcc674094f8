#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace jotfeed {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Below the allocator's threshold for separate mappings, so it comes from the heap itself.
constexpr std::size_t kProbeSize = 96 * 1024;
constexpr int kMostProbes = 8;
constexpr int kLargestHeapBlock = 16 << 20;
constexpr int kKeptFreeRoom = 64 << 20;
constexpr int kUsualTopRoom = 128 * 1024;  // the allocator's own default

}  // namespace

void prepareHeapFor(std::size_t bytes) {
  // The heap keeps this much room at its top whenever it grows or shrinks from now on; the
  // room costs address space only until it is used.
  const int room = bytes > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
  if (mallopt(M_TOP_PAD, room) == 0) {
    return;
  }
  // Ask for blocks until the heap has grown, so that the room exists now and can be marked.
  const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* probes[kMostProbes] = {};
  for (int i = 0; i < kMostProbes && reinterpret_cast<std::uintptr_t>(sbrk(0)) == start; ++i) {
    probes[i] = std::malloc(kProbeSize);
  }
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  for (void* probe : probes) {
    std::free(probe);
  }
  const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = end & ~(kLargePage - 1);
  if (to > from) {
    // Each first touch then brings in 2 MiB instead of 4 KiB.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
}

void endHeapPreparation() {
  mallopt(M_TOP_PAD, kUsualTopRoom);
  malloc_trim(0);
}

void releaseCopiesOf(std::size_t textSize) {
  if (textSize >= static_cast<std::size_t>(kLargestHeapBlock)) {
    malloc_trim(0);
  }
}

void tuneAllocatorForRun() {
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeRoom);
}

SystemBlock::SystemBlock(std::size_t size) : size_(size) {
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    throw std::bad_alloc();
  }
  data_ = static_cast<char*>(pages);
}

void SystemBlock::giveBack(char* data, std::size_t size) {
  if (data != nullptr) {
    munmap(data, size);
  }
}

}  // namespace jotfeed
