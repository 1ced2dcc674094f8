// A hint to the memory allocator before a large table is built from many small pieces.
#pragma once

#include <cstddef>

namespace jotfeed {

// Makes room on the heap for about `bytes` of small allocations in one step, backed by large
// pages where the system offers them, so that filling a table of that size does not stop at
// every 4 KiB page for the system to supply it. Only a hint: nothing fails when it cannot.
void prepareHeapFor(std::size_t bytes);

}  // namespace jotfeed
