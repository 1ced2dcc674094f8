#include "platform/windows_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/run_errors.h"
#include "platform/windows_text.h"

namespace jotfeed {

namespace {

// The console as it was found, put back when the run ends: by the destructor, or by the
// control handler when Ctrl+C or closing the window ends the process.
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

// Runs on its own thread; the next handler, the system's, then ends the process.
BOOL WINAPI restoreOnControlEvent(DWORD) {
  restoreConsole();
  return FALSE;
}

void setInputMode(DWORD mode) {
  if (!SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), mode)) {
    throw RunFailure("cannot set the console input mode");
  }
}

DWORD lineMode() {
  return found.inputMode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
}

void writeAll(std::string_view bytes) {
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

// Input bytes read ahead of the caller, as UTF-8 when they come from the console.
std::string pendingInput;
// A high surrogate that ended the last console read, waiting for its partner.
std::wstring pendingSurrogate;

// One read of standard input into pendingInput; false at its end or on an error.
bool readMoreInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (found.inputIsConsole) {
    wchar_t buffer[1024];
    DWORD got = 0;
    // Ctrl+C makes the read return nothing while the control handler ends the process; the
    // loop waits for that instead of taking it for the end of input.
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
    pendingInput += toUtf8(text);
    return true;
  }
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) {
    return false;
  }
  pendingInput.append(buffer, got);
  return true;
}

std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return line;
}

// The next line of input without its LF and a CR right before it. A last line without LF is
// still a line; no line at all is a console failure.
std::string readInputLine() {
  std::size_t searched = 0;
  for (;;) {
    const std::size_t end = pendingInput.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = pendingInput.substr(0, end);
      pendingInput.erase(0, end + 1);
      return withoutCarriageReturn(std::move(line));
    }
    searched = pendingInput.size();
    if (!readMoreInput()) {
      if (pendingInput.empty()) {
        throw RunFailure("console input ended");
      }
      std::string line = std::move(pendingInput);
      pendingInput.clear();
      return withoutCarriageReturn(std::move(line));
    }
  }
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
// arrow, a function key) is returned as an escape byte, which answers no question.
std::string readKeyEvent() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring typed;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got)) {
      throw RunFailure("console input ended");
    }
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
      continue;
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const wchar_t character = key.uChar.UnicodeChar;
    if (character == 0) {
      if (isModifierKey(key.wVirtualKeyCode)) {
        continue;
      }
      return "\x1b";
    }
    typed += character;
    if (!IS_HIGH_SURROGATE(character)) {
      return toUtf8(typed);
    }
  }
}

// One key press on the console: no line mode and no echo for exactly that key, Ctrl+C still
// handled by the system.
std::string readConsoleKey() {
  setInputMode((found.inputMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
               ENABLE_PROCESSED_INPUT);
  try {
    std::string key = readKeyEvent();
    setInputMode(lineMode());
    return key;
  } catch (...) {
    setInputMode(lineMode());
    throw;
  }
}

}  // namespace

void prepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

WindowsConsole::WindowsConsole() {
  DWORD mode = 0;
  found.inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  found.inputMode = mode;
  // Names beyond ASCII travel as UTF-8 bytes; the console window shows them as such.
  found.inputCodePage = GetConsoleCP();
  found.outputCodePage = GetConsoleOutputCP();
  SetConsoleCtrlHandler(restoreOnControlEvent, TRUE);
  if (found.inputCodePage != 0) {
    SetConsoleCP(CP_UTF8);
  }
  if (found.outputCodePage != 0) {
    SetConsoleOutputCP(CP_UTF8);
  }
  if (found.inputIsConsole) {
    setInputMode(lineMode());
  }
}

WindowsConsole::~WindowsConsole() {
  restoreConsole();
  SetConsoleCtrlHandler(restoreOnControlEvent, FALSE);
}

void WindowsConsole::printLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  writeAll(line);
}

void WindowsConsole::printPrompt(std::string_view text) {
  writeAll(text);
}

std::string WindowsConsole::readAnswer() {
  return readInputLine();
}

std::string WindowsConsole::waitForKey() {
  if (found.inputIsConsole && pendingInput.empty()) {
    return readConsoleKey();
  }
  const std::string line = readInputLine();
  return line.empty() ? std::string("\r") : line.substr(0, 1);
}

}  // namespace jotfeed
