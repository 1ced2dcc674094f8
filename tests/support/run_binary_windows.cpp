/*
 * Runs the program on Windows with its standard streams joined to three pipes. One thread feeds
 * the input and another collects the error output while the calling thread reads standard output,
 * so no full pipe can hold up the others. The exit status is fetched once all three streams are
 * done.
 */
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "support/run_binary.h"

namespace jotfeed {

namespace {

// Quotes one argument so that the C runtime's command-line split gives it back unchanged.
std::wstring quotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there they are doubled and one more escapes the
    // quote, so one backslash and a quote become three and a quote.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so a trailing run is doubled to keep it from escaping that quote.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::wstring wide(const std::string& text) {
  // UTF-16 never needs more units than UTF-8 has bytes, so this size suffices and is cut down
  // afterwards.
  std::wstring result(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         result.data(), static_cast<int>(result.size()));
  result.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return result;
}

void readAll(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  // ReadFile fails once the last write end is closed, which is the normal end here.
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    into.append(buffer, got);
  }
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose `inherited` end goes to the program.
Pipe makePipe(bool inheritReadEnd) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inheritable, 0)) {
    throw std::runtime_error("pipe failed");
  }
  // Both ends start out inheritable; the parent's end is taken back, or the program would hold its
  // own input open.
  SetHandleInformation(inheritReadEnd ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

}  // namespace

void setProgramThreads(int threads) {
  // A null value removes the variable.
  SetEnvironmentVariableA("JOTFEED_THREADS",
                          threads == 0 ? nullptr : std::to_string(threads).c_str());
}

bool canLimitFileSize() {
  return false;
}

ProgramRun runJotfeed(const std::string& input, const std::vector<std::string>& arguments,
                      long long fileSizeLimit) {
  if (fileSizeLimit > 0) {
    throw std::runtime_error("Windows has no file size limit for a process");
  }
  Pipe in = makePipe(true);
  Pipe out = makePipe(false);
  Pipe err = makePipe(false);

  // CreateProcessW may write into the command line, so it is kept in a modifiable string.
  std::wstring commandLine = quotedArgument(wide(JOTFEED_BINARY));
  for (const std::string& argument : arguments) {
    commandLine += L" " + quotedArgument(wide(argument));
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process) != 0;
  // With the parent's copies closed, the reads below end when the program's own handles do.
  CloseHandle(in.read);
  CloseHandle(out.write);
  CloseHandle(err.write);
  if (!started) {
    CloseHandle(in.write);
    CloseHandle(out.read);
    CloseHandle(err.read);
    throw std::runtime_error("cannot start the program");
  }

  ProgramRun run;
  std::thread feeder([&] {
    const char* data = input.data();
    std::size_t left = input.size();
    DWORD written = 0;
    // A failed write, as when the program has closed its input, ends the feeding early.
    while (left > 0 && WriteFile(in.write, data, static_cast<DWORD>(left > 65536 ? 65536 : left),
                                 &written, nullptr)) {
      data += written;
      left -= written;
    }
    CloseHandle(in.write);
  });
  std::thread errors([&] { readAll(err.read, run.errors); });
  readAll(out.read, run.output);
  // Both threads refer to locals of this function, so they must end before it returns.
  errors.join();
  feeder.join();
  CloseHandle(out.read);
  CloseHandle(err.read);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  run.exitStatus = static_cast<int>(status);
  return run;
}

}  // namespace jotfeed
