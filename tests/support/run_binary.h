// Runs the built jotfeed program in the working folder with bytes on its standard input.
#pragma once

#include <string>
#include <vector>

namespace jotfeed {

struct ProgramRun {
  std::string output;             // everything written to standard output
  std::string errors;             // everything written to standard error
  int exitStatus = -1;            // the exit status, or 128 + signal when a signal ended it
  long long peakMemoryBytes = 0;  // the largest resident size the process reached
};

// Starts the program with `input` on its standard input (closed after it) and waits for it.
// `arguments` follow the program name. `fileSizeLimit`, when above 0, is set as the process's
// largest file size in bytes; the signal a write beyond it raises is left as the system's
// default, so the program must deal with it itself.
ProgramRun runJotfeed(const std::string& input, const std::vector<std::string>& arguments = {},
                      long long fileSizeLimit = 0);

// Limits set on the program's process, each 0 for none. POSIX only.
struct ProcessLimits {
  long long fileSizeBytes = 0;      // as runJotfeed's fileSizeLimit
  long long addressSpaceBytes = 0;  // the whole process, threads' stacks included
  long long processes = 0;          // of its user, threads counted (not binding on root)
};
ProgramRun runJotfeedWithLimits(const std::string& input, const ProcessLimits& limits);

// Whether a run's peakMemoryBytes is the program's own: not when a sanitizer keeps memory of
// its own beside it.
inline constexpr bool kPeakMemoryIsTheProgramsOwn =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#elif defined(__has_feature)
    !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
    true;
#endif

// Whether runJotfeed can limit the file size (not on Windows, which has no such limit).
bool canLimitFileSize();

// Sets the number of thumbnail threads (JOTFEED_THREADS) of the programs started from now on;
// 0 takes the setting away.
void setProgramThreads(int threads);

// The answers file format: one line per answer, LF after each.
std::string answerLines(const std::vector<std::string>& answers);

}  // namespace jotfeed
