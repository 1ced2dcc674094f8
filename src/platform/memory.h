// How the program asks for memory: hints to the allocator before a large table is built from
// many small pieces, and large blocks that go back to the system as soon as they are freed.
#pragma once

#include <cstddef>
#include <utility>

namespace jotfeed {

// Makes room on the heap for about `bytes` of small allocations in one step, backed by large
// pages where the system offers them, so that filling a table of that size does not stop at
// every 4 KiB page for the system to supply it. Only a hint: nothing fails when it cannot.
void prepareHeapFor(std::size_t bytes);

// Ends what prepareHeapFor settled, once the table is built: the heap keeps only its usual room
// at its top again, and the free room it held beyond that goes back to the system, so that the
// steps after the table do not carry it.
void endHeapPreparation();

// For the moment after a step of a text's conversion let go of copies or indexes of a text of
// `textSize` bytes. From 16 MiB on, gives the heap's free room back to the system, wherever in
// the heap it lies, so that the next step's copy does not come on top of room the heap keeps
// (a walk over the heap's free lists); the copies of shorter texts stay with the heap for reuse.
void releaseCopiesOf(std::size_t textSize);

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
  ~SystemBlock() { giveBack(data_, size_); }
  SystemBlock(SystemBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  SystemBlock& operator=(SystemBlock&& other) noexcept {
    if (this != &other) {
      giveBack(data_, size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  // Gives a block's pages back to the system; nothing for no block.
  static void giveBack(char* data, std::size_t size);

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace jotfeed
