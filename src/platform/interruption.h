// How the process ends when it is interrupted (Ctrl+C or Ctrl+Break, the terminal or console
// window closed, a kill): at once, with the run's unfinished picture files removed and the
// terminal or console put back as it was found, and with the status the system gives an
// interrupted program: on POSIX the signal itself (a shell shows 128 + its number), on Windows
// the exit code 0xC000013A. Nothing else runs after it: no console line, no key wait.
#pragma once

namespace jotfeed {

// Starts watching for interruptions, for the rest of the process. Called first in main, before
// any other thread is made: on POSIX the signals that interrupt, stop and continue the process
// are then taken by a watcher thread of their own, not by whichever thread runs when they come.
// Signals the process was started with ignored (as under nohup) stay ignored.
void watchForInterruptions();

}  // namespace jotfeed
