// What ending by an interruption does alike on both systems.
#include "platform/interruption.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/run_files.h"

namespace jotfeed {

namespace {

// Never destroyed: an interruption may come while the process is already exiting.
std::timed_mutex& consoleOutput() {
  static std::timed_mutex* const mutex = new std::timed_mutex;
  return *mutex;
}

// The run's state: going on, being cancelled, or over with its exit status (0 and up).
constexpr int kRunGoingOn = -1;
constexpr int kRunCancelled = -2;
std::atomic<int> runState = kRunGoingOn;

}  // namespace

void markRunOver(int exitStatus) {
  int expected = kRunGoingOn;
  if (!runState.compare_exchange_strong(expected, exitStatus)) {
    // An interruption is cancelling the run and ends the process: it must not end as a
    // completed run meanwhile.
    for (;;) {
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }
}

std::unique_lock<std::timed_mutex> holdConsoleOutput() {
  return std::unique_lock(consoleOutput());
}

std::optional<int> stopOutputAndCancelRun() {
  // A text being written is let through first; every other writer then waits for good. One
  // that a terminal holds up for longer (output stopped with Ctrl+S) is left: the process ends
  // while it waits.
  static_cast<void>(consoleOutput().try_lock_for(std::chrono::seconds(1)));
  const std::optional<int> runStatus = takeRunForCancelling();
  if (!runStatus) {
    cancelRunForGood();
  }
  return runStatus;
}

std::optional<int> takeRunForCancelling() {
  int expected = kRunGoingOn;
  if (runState.compare_exchange_strong(expected, kRunCancelled) || expected == kRunCancelled) {
    return std::nullopt;
  }
  return expected;
}

}  // namespace jotfeed
