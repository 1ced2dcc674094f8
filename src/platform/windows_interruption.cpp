// Interruptions on Windows: the console control handler, which the system runs on a thread of
// its own for each event.
#include <windows.h>

#include "platform/interruption.h"
#include "platform/unfinished_files.h"
#include "platform/windows_console.h"

namespace jotfeed {

namespace {

// What the system reports for a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedExitCode = 0xC000013A;

BOOL WINAPI endOnInterruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;  // logging off or shutting down: the system's own handling
  }
  removeUnfinishedFilesForGood();
  restoreConsoleForGood();
  // At once: no other thread runs on, and nothing waits for a key.
  TerminateProcess(GetCurrentProcess(), kInterruptedExitCode);
  return TRUE;
}

}  // namespace

void watchForInterruptions() {
  SetConsoleCtrlHandler(endOnInterruption, TRUE);
}

}  // namespace jotfeed
