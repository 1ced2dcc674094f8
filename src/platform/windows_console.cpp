#include "platform/windows_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "base/run_errors.h"
#include "platform/console_text.h"
#include "platform/interruption.h"
#include "platform/windows_text.h"

namespace jotfeed {

namespace {

// The console as it was found, put back when the run ends: by the destructor, or by the
// interruption handler when Ctrl+C or closing the window ends the process. Its input mode is
// changed under consoleMutex, on the run's thread and on the handler's.
std::mutex consoleMutex;
struct ConsoleState {
  bool inputIsConsole = false;
  DWORD inputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
};
ConsoleState found;

void restoreConsole() {
  if (found.inputIsConsole) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), found.inputMode);
  }
  if (found.inputCodePage != 0) {
    SetConsoleCP(found.inputCodePage);
  }
  if (found.outputCodePage != 0) {
    SetConsoleOutputCP(found.outputCodePage);
  }
}

void setInputMode(DWORD mode) {
  const std::lock_guard lock(consoleMutex);
  if (!SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), mode)) {
    throw RunFailure("cannot set the console input mode");
  }
}

DWORD lineMode() {
  return found.inputMode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
}

void writeAll(std::string_view bytes) {
  const std::unique_lock held = holdConsoleOutput();
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0) {
      throw RunFailure("console output failed");
    }
    bytes.remove_prefix(written);
  }
}

// A high surrogate that ended the last console read, waiting for its partner.
std::wstring pendingSurrogate;

// One read of standard input, appended to `pending` (as UTF-8 when it comes from the
// console); false at its end or on an error.
bool readMoreInput(std::string& pending) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (found.inputIsConsole) {
    wchar_t buffer[1024];
    DWORD got = 0;
    // Ctrl+C makes the read return nothing while the interruption handler ends the process;
    // the loop waits for that instead of taking it for the end of input.
    do {
      if (!ReadConsoleW(input, buffer, 1024, &got, nullptr)) {
        return false;
      }
    } while (got == 0);
    std::wstring text = pendingSurrogate + std::wstring(buffer, got);
    pendingSurrogate.clear();
    if (IS_HIGH_SURROGATE(text.back())) {
      pendingSurrogate = text.back();
      text.pop_back();
    }
    pending += toUtf8(text);
    return true;
  }
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) {
    return false;
  }
  pending.append(buffer, got);
  return true;
}

// Keys that change other keys but send nothing of their own.
bool isModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

// The next key pressed, as UTF-8; Enter arrives as CR. A key that types no character (an
// arrow, a function key) is returned as an escape sequence naming its virtual key code, which
// answers no question. The console reads one event at a time, so that every key typed ahead
// stays in its queue for the next question, also for a text question and its line editing;
// only a key held down may come as one event for several presses: the repeats are kept in
// `input` for the next questions, one each.
std::string readKeyEvent(ConsoleInput& input) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring typed;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(handle, &record, 1, &got)) {
      throw RunFailure("console input ended");
    }
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
      continue;
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const wchar_t character = key.uChar.UnicodeChar;
    std::string pressed;
    if (character == 0) {
      if (isModifierKey(key.wVirtualKeyCode)) {
        continue;
      }
      pressed = "\x1b[" + std::to_string(key.wVirtualKeyCode) + "~";
    } else {
      typed += character;
      if (IS_HIGH_SURROGATE(character)) {
        continue;
      }
      pressed = toUtf8(typed);
    }
    for (WORD repeat = 1; repeat < key.wRepeatCount; ++repeat) {
      input.append(pressed);
    }
    return pressed;
  }
}

// One key press on the console: no line mode and no echo for exactly that key, Ctrl+C still
// handled by the system.
std::string readConsoleKey(ConsoleInput& input) {
  setInputMode((found.inputMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
               ENABLE_PROCESSED_INPUT);
  try {
    std::string key = readKeyEvent(input);
    setInputMode(lineMode());
    return key;
  } catch (...) {
    setInputMode(lineMode());
    throw;
  }
}

}  // namespace

void restoreConsoleForGood() {
  consoleMutex.lock();  // never unlocked: the process ends with the console as it was
  restoreConsole();
}

bool asksForUsage(std::string_view argument) {
  return argument == "-h" || argument == "--help" || argument == "/?" || argument == "-?";
}

bool isOption(std::string_view argument) {
  return argument.starts_with('-') || argument.starts_with('/');
}

// The console's process list holds this process alone when Windows opened the console for it,
// as for a double-click in Explorer; a Command Prompt or PowerShell is in the list too.
bool hasConsoleWindowOfItsOwn() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return false;
  }
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool errorsGoToScreen() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void prepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

WindowsConsole::WindowsConsole() : input_(readMoreInput) {
  DWORD mode = 0;
  toConsole_ = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  {
    const std::lock_guard lock(consoleMutex);
    found.inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    found.inputMode = mode;
    // Names beyond ASCII travel as UTF-8 bytes; the console window shows them as such.
    found.inputCodePage = GetConsoleCP();
    found.outputCodePage = GetConsoleOutputCP();
    if (found.inputCodePage != 0) {
      SetConsoleCP(CP_UTF8);
    }
    if (found.outputCodePage != 0) {
      SetConsoleOutputCP(CP_UTF8);
    }
  }
  if (found.inputIsConsole) {
    setInputMode(lineMode());
  }
}

WindowsConsole::~WindowsConsole() {
  const std::lock_guard lock(consoleMutex);
  restoreConsole();
}

void WindowsConsole::printLine(std::string_view text) {
  writeAll(printedLine(text, toConsole_));
}

void WindowsConsole::printPrompt(std::string_view text) {
  writeAll(printedPrompt(text, toConsole_));
}

std::string WindowsConsole::readAnswer() {
  return input_.readLine();
}

std::string WindowsConsole::waitForKey() {
  if (!found.inputIsConsole) {
    return input_.readLineKey();
  }
  return input_.readKey([this] { input_.append(readConsoleKey(input_)); });
}

bool WindowsConsole::answersAreTyped() const {
  return toConsole_ && found.inputIsConsole;
}

}  // namespace jotfeed
