// How the process ends when it is interrupted (Ctrl+C or Ctrl+Break, the terminal or console
// window closed, a kill): at once, with nothing printed after it, the run cancelled (everything
// it made removed, run_files.h) and the terminal or console put back as it was found, and with
// the status the system gives an interrupted program: on POSIX the signal itself (a shell shows
// 128 + its number), on Windows the exit code 0xC000013A. Nothing else runs after it: no console
// line, no key wait. Once the run is over, an interruption removes nothing and the process ends
// with the run's own status.
#pragma once

#include <mutex>
#include <optional>

namespace jotfeed {

// Starts watching for interruptions, for the rest of the process. Called first in main, before
// any other thread is made: on POSIX the signals that interrupt, stop and continue the process
// are then taken by a watcher thread of their own, not by whichever thread runs when they come.
// Signals the process was started with ignored (as under nohup) stay ignored.
void watchForInterruptions();

// Tells that the run is over and the process is to end with `exitStatus`: an interruption from
// now on (as during a closing key wait) keeps what the run made and ends with that status.
void markRunOver(int exitStatus);

// Console output is written under this hold, so that each text is printed whole before an
// interruption or not at all.
std::unique_lock<std::timed_mutex> holdConsoleOutput();

// For a signal handler, in a process that has no thread to take its signals: async-signal-safe.
// The run's status when it was over; nullopt when it was not, and is being cancelled from now on.
std::optional<int> takeRunForCancelling();

// For what ends the process on an interruption (posix_interruption.cpp,
// windows_interruption.cpp), once: stops console output for good, then cancels the run unless it
// was over. Returns the run's status when it was over, nullopt when the run was cancelled.
std::optional<int> stopOutputAndCancelRun();

}  // namespace jotfeed
