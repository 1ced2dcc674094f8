// How the program asks for memory: hints to the allocator before a large table is built from
// many small pieces, and large blocks that go back to the system as soon as they are freed.
#pragma once

#include <cstddef>

namespace jotfeed {

// Makes room on the heap for about `bytes` of small allocations in one step, backed by large
// pages where the system offers them, so that filling a table of that size does not stop at
// every 4 KiB page for the system to supply it. Only a hint: nothing fails when it cannot.
void prepareHeapFor(std::size_t bytes);

// Settles how the allocator treats large blocks for the whole run: blocks of up to 16 MiB
// (long entry bodies and their working copies) come from the heap and freed room is kept, so
// that a body converted in several steps does not have its memory mapped afresh by the system
// at every step. Pictures, larger than that, still get memory of their own that goes back.
void tuneAllocatorForRun();

// A block of memory straight from the system, for data gathered once and then let go: its pages
// cost nothing until they are written, and they go back to the system when the block is freed,
// whatever room the heap keeps for itself. Throws std::bad_alloc when there is no memory.
class SystemBlock {
 public:
  SystemBlock() = default;  // no memory at all
  explicit SystemBlock(std::size_t size);
  ~SystemBlock();
  SystemBlock(SystemBlock&& other) noexcept;
  SystemBlock& operator=(SystemBlock&& other) noexcept;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace jotfeed
