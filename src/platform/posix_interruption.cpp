// Interruptions on POSIX: the signals are blocked in every thread and taken by one watcher
// thread with sigwait, so that ending the process may take locks, which a signal handler may
// not.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <thread>

#include "platform/interruption.h"
#include "platform/posix_console.h"
#include "platform/run_files.h"

namespace jotfeed {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool isIgnored(int signalNumber) {
  struct sigaction action = {};
  return sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Lets one signal through to this thread alone, with the system's own action for it.
void raiseHere(int signalNumber) {
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
}

// Stops the whole process until it is continued; a stop the system refuses (a process group
// without a shell) returns at once.
void stopProcess() {
  raiseHere(SIGTSTP);
}

[[noreturn]] void endBy(int signalNumber) {
  const std::optional<int> runStatus = stopOutputAndCancelRun();
  restoreTerminalForGood();
  if (runStatus) {
    _exit(*runStatus);
  }
  raiseHere(signalNumber);
  _exit(128 + signalNumber);  // not reached: the signal's action ends the process
}

void watch(sigset_t watched) {
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&watched, &signalNumber) != 0) {
      continue;
    }
    if (signalNumber == SIGTSTP) {
      stopWithTerminalRestored(stopProcess);
    } else if (signalNumber == SIGCONT) {
      takeBackTerminalMode();
    } else {
      endBy(signalNumber);
    }
  }
}

// Without a watcher, the signal's handler ends the process itself, as far as a handler may:
// when the thread it interrupted (or another) held the record of the run's files, the cancel
// is left to the thread that lets go of it next.
void endWithoutWatcher(int signalNumber) {
  const std::optional<int> runStatus = takeRunForCancelling();
  if (runStatus) {
    restoreTerminalInSignalHandler();
    _exit(*runStatus);
  }
  if (!cancelRunInSignalHandler(signalNumber, endBy)) {
    return;
  }
  restoreTerminalInSignalHandler();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // taken once the handler returns
}

}  // namespace

void watchForInterruptions() {
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signalNumber : kEndingSignals) {
    if (!isIgnored(signalNumber)) {
      sigaddset(&watched, signalNumber);
    }
  }
  if (!isIgnored(SIGTSTP)) {
    sigaddset(&watched, SIGTSTP);
  }
  sigaddset(&watched, SIGCONT);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &watched, &before);
  try {
    std::thread(watch, watched).detach();
  } catch (const std::exception&) {
    // The system refused the thread.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    struct sigaction action = {};
    action.sa_handler = endWithoutWatcher;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kEndingSignals) {
      sigaddset(&action.sa_mask, signalNumber);
    }
    for (const int signalNumber : kEndingSignals) {
      if (!isIgnored(signalNumber)) {
        sigaction(signalNumber, &action, nullptr);
      }
    }
  }
}

}  // namespace jotfeed
