#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/windows_text.h"

namespace jotfeed {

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

}  // namespace jotfeed
