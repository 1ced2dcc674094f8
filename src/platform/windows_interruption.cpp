// Interruptions on Windows: the console control handler, which the system runs on a thread of
// its own for each event.
#include <windows.h>

#include <optional>

#include "platform/interruption.h"
#include "platform/windows_console.h"

namespace jotfeed {

namespace {

// What the system reports for a program ended by Ctrl+C (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedExitCode = 0xC000013A;

BOOL WINAPI endOnInterruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;  // logging off or shutting down: the system's own handling
  }
  const std::optional<int> runStatus = stopOutputAndCancelRun();
  restoreConsoleForGood();
  // At once: no other thread runs on, and nothing waits for a key.
  TerminateProcess(GetCurrentProcess(),
                   runStatus ? static_cast<UINT>(*runStatus) : kInterruptedExitCode);
  return TRUE;
}

}  // namespace

void watchForInterruptions() {
  SetConsoleCtrlHandler(endOnInterruption, TRUE);
}

}  // namespace jotfeed
