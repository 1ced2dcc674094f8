// The console class of the system the program is built for; only main.cpp names it.
#pragma once

#if defined(_WIN32)
#include "platform/windows_console.h"
#else
#include "platform/posix_console.h"
#endif

namespace jotfeed {

#if defined(_WIN32)
using SystemConsole = WindowsConsole;
#else
using SystemConsole = PosixConsole;
#endif

}  // namespace jotfeed
