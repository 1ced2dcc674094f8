// A growing array kept in blocks of a fixed size: growing copies at most the last block, never
// the whole array, and memory is asked for a block at a time, not in one piece the size of all.
// Like a std::vector's, a reference into the last block does not survive push_back.
#pragma once

#include <cstddef>
#include <vector>

namespace jotfeed {

template <typename T>
class BlockArray {
 public:
  void push_back(const T& value) {
    if (size_ % kBlockSize == 0) {
      blocks_.emplace_back();
    }
    blocks_.back().push_back(value);
    ++size_;
  }

  // REQUIRES: at < size().
  T& operator[](std::size_t at) { return blocks_[at / kBlockSize][at % kBlockSize]; }
  const T& operator[](std::size_t at) const { return blocks_[at / kBlockSize][at % kBlockSize]; }

  std::size_t size() const { return size_; }

  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;

 private:
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace jotfeed
