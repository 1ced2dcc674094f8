#include <windows.h>

#include <new>

#include "platform/memory.h"

namespace jotfeed {

// The process heap of Windows already serves small blocks from its low-fragmentation front end
// and keeps freed room for reuse; there is nothing to settle in advance.
void prepareHeapFor(std::size_t) {}

void endHeapPreparation() {}

// The process heap hands blocks of long texts back to the system as they are freed.
void releaseCopiesOf(std::size_t) {}

void tuneAllocatorForRun() {}

SystemBlock::SystemBlock(std::size_t size) : size_(size) {
  // Committed pages cost nothing until they are first written.
  void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) {
    throw std::bad_alloc();
  }
  data_ = static_cast<char*>(pages);
}

void SystemBlock::giveBack(char* data, std::size_t) {
  if (data != nullptr) {
    VirtualFree(data, 0, MEM_RELEASE);
  }
}

}  // namespace jotfeed
