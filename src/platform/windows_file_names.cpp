#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/system_files.h"
#include "platform/windows_text.h"

namespace jotfeed {

namespace {

// The names Windows keeps for its devices in every folder, in upper case.
constexpr std::wstring_view kDeviceNames[] = {L"CON",    L"PRN",     L"AUX",   L"NUL",
                                              L"CONIN$", L"CONOUT$", L"CLOCK$"};

bool isDeviceDigit(wchar_t c) {
  // Windows counts the superscripts one to three as digits here: "COM¹" is COM1.
  return (c >= L'1' && c <= L'9') || c == L'\u00b9' || c == L'\u00b2' || c == L'\u00b3';
}

// Whether Windows takes the single name `name` for a device: what comes before its first
// point, less the blanks at its end, is a device name in any case ("Com1 .tar.gz" is COM1).
bool isDeviceName(std::wstring_view name) {
  name = name.substr(0, name.find(L'.'));
  name = name.substr(0, name.find_last_not_of(L' ') + 1);
  std::wstring upper(name);
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') {
      c = static_cast<wchar_t>(c - L'a' + L'A');
    }
  }
  for (const std::wstring_view device : kDeviceNames) {
    if (upper == device) {
      return true;
    }
  }
  return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
         isDeviceDigit(upper[3]);
}

}  // namespace

bool hasDeviceName(std::string_view path) {
  // A stream's name after ":" and a drive before it are names of their own here.
  const std::wstring wide = toWide(path);
  for (std::size_t start = 0;;) {
    const std::size_t end = wide.find_first_of(L"\\/:", start);
    if (isDeviceName(std::wstring_view(wide).substr(start, end - start))) {
      return true;
    }
    if (end == std::wstring::npos) {
      return false;
    }
    start = end + 1;
  }
}

// Windows finds a name in any case: it compares the upper case of each UTF-16 unit, without
// regard to language, and drops blanks and points at the end of a name before it looks. A name
// that is not UTF-8 is read as the wide functions read it.
std::string fileNameKey(std::string_view name) {
  std::wstring wide = toWide(name);
  const std::size_t kept = wide.find_last_not_of(L" .");
  if (kept != std::wstring::npos) {
    wide.resize(kept + 1);
  }
  if (wide.empty()) {
    return std::string(name);
  }
  const int size = static_cast<int>(wide.size());
  std::wstring upper(wide.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(), size,
                    nullptr, nullptr, 0) != size) {
    return toUtf8(wide);
  }
  return toUtf8(upper);
}

std::string pathAsSystemUses(std::string_view path) {
  // Blanks go first, so that "out\\.. " keeps its last name "..".
  path = path.substr(0, path.find_last_not_of(' ') + 1);
  const std::size_t separator = path.find_last_of("\\/:");
  const std::string_view lastName =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (lastName == "." || lastName == "..") {
    return std::string(path);
  }
  return std::string(path.substr(0, path.find_last_not_of(" .") + 1));
}

// "~" names a file or folder of that name, as everywhere on Windows.
std::string tildeFolder() {
  return {};
}

}  // namespace jotfeed
