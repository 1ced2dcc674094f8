/*
 * Shares a fixed number of bytes among threads in the order they ask. reserve() draws a turn
 * number and sleeps until that turn is served and its bytes fit; a Reservation hands them back
 * through release(), which wakes the sleepers.
 */
#include "codecs/picture_memory.h"

#include <utility>

namespace jotfeed {

PictureMemory::Reservation& PictureMemory::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    memory_ = std::exchange(other.memory_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void PictureMemory::Reservation::release() {
  if (memory_ != nullptr && bytes_ != 0) {
    memory_->release(bytes_);
  }
  bytes_ = 0;
}

std::optional<PictureMemory::Reservation> PictureMemory::reserve(std::uint64_t bytes) {
  if (bytes > total_) {
    return std::nullopt;
  }
  std::unique_lock lock(mutex_);
  const std::uint64_t turn = nextTurn_++;
  changed_.wait(lock, [&] { return servedTurn_ == turn && used_ + bytes <= total_; });
  used_ += bytes;
  ++servedTurn_;
  lock.unlock();
  changed_.notify_all();  // the next in line may fit too
  return Reservation(this, bytes);
}

bool PictureMemory::tryGrow(Reservation& held, std::uint64_t bytes) {
  if (bytes <= held.bytes_) {
    return true;
  }
  {
    const std::lock_guard lock(mutex_);
    // Unequal turns mean a thread is waiting. Otherwise the held bytes are swapped for the new
    // size: 80 used, all held here, growing to 90 gives 90.
    if (servedTurn_ != nextTurn_ || used_ - held.bytes_ + bytes > total_) {
      return false;
    }
    used_ += bytes - held.bytes_;
  }
  held.memory_ = this;
  held.bytes_ = bytes;
  return true;
}

std::size_t PictureMemory::waiting() const {
  const std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(nextTurn_ - servedTurn_);
}

void PictureMemory::release(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    used_ -= bytes;
  }
  // Wakes all, since only the thread whose turn it is can go on.
  changed_.notify_all();
}

}  // namespace jotfeed
