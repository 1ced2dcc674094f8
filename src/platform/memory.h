// A hint to the memory allocator before a large table is built from many small pieces.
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

}  // namespace jotfeed
