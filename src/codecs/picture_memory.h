// The memory that decoding pictures may take, for the whole run: every thread that makes
// thumbnails takes its room from one PictureMemory. A picture whose decoding needs more than
// the whole of it cannot be read; one that fits waits for room while others use it, so which
// pictures can be read never depends on timing or on the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace jotfeed {

// What the pictures decoded at the same time may hold together: their files' bytes, the
// decoders' buffers and the scaler's. A picture whose decoding needs more than 512 MB cannot be
// read; the rest of the run is bounded on its own, so that a whole run stays within twice the
// dump's size and 64 MB besides this.
inline constexpr std::uint64_t kPictureMemoryBytes = 512'000'000;

class PictureMemory {
 public:
  // Bytes held in a PictureMemory until the reservation is released or destroyed. An empty
  // one holds nothing.
  class Reservation {
   public:
    Reservation() = default;
    ~Reservation() { release(); }
    Reservation(Reservation&& other) noexcept : memory_(other.memory_), bytes_(other.bytes_) {
      other.memory_ = nullptr;
      other.bytes_ = 0;
    }
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    std::uint64_t bytes() const { return bytes_; }
    void release();

   private:
    friend class PictureMemory;
    Reservation(PictureMemory* memory, std::uint64_t bytes) : memory_(memory), bytes_(bytes) {}

    PictureMemory* memory_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit PictureMemory(std::uint64_t total = kPictureMemoryBytes) : total_(total) {}
  PictureMemory(const PictureMemory&) = delete;
  PictureMemory& operator=(const PictureMemory&) = delete;

  std::uint64_t total() const { return total_; }

  // Waits until `bytes` fit beside what the others hold, and holds them. Threads are served in
  // the order they ask, so a large reservation is not passed over for ever by small ones.
  // Nullopt, at once, when `bytes` exceed the total.
  // REQUIRES: the calling thread holds no reservation of this memory: it could wait for room
  //   it holds itself, or two threads each for the other's.
  std::optional<Reservation> reserve(std::uint64_t bytes);

  // Makes `held` (empty, or of this memory) `bytes` large when that fits now and nobody is
  // waiting; never waits. False, and `held` unchanged, when it does not fit now. Never makes
  // `held` smaller.
  bool tryGrow(Reservation& held, std::uint64_t bytes);

  // How many threads wait in reserve() now.
  std::size_t waiting() const;

 private:
  void release(std::uint64_t bytes);

  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t used_ = 0;        // under mutex_
  std::uint64_t nextTurn_ = 0;    // under mutex_: the turn of the next thread to ask
  std::uint64_t servedTurn_ = 0;  // under mutex_: the turn being served
};

}  // namespace jotfeed
