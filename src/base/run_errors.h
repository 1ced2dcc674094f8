// The two ways a run stops before "Complete!". Thrown where the problem is found, caught only
// in runConversion.
#pragma once

#include <stdexcept>

namespace jotfeed {

struct EarlyEnd : std::runtime_error {  // what() is the one "Error: ..." line; exit status 1
  using std::runtime_error::runtime_error;
};

// A file in which no entry header was found: the early end of a file that is not a dump at all,
// which a typed answer can mend by naming another file.
struct NotADump : EarlyEnd {
  using EarlyEnd::EarlyEnd;
};

struct RunFailure : std::runtime_error {    // a console, file, folder or copy operation failed;
  using std::runtime_error::runtime_error;  // exit status 2; what() is for tests and debugging
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitEarlyEnd = 1;
inline constexpr int kExitFailure = 2;

}  // namespace jotfeed
