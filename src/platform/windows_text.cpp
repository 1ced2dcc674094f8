#include "platform/windows_text.h"

#include <windows.h>

namespace jotfeed {

namespace {

// The code page of byte names that are not UTF-8. When the program runs with UTF-8 as its
// active code page, CP_ACP is UTF-8 too, so the user's own legacy code page is asked for.
UINT legacyCodePage() {
  DWORD codePage = 0;
  const int got =
      GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(wchar_t));
  return got != 0 && codePage != 0 ? codePage : CP_ACP;
}

std::wstring convert(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  ok = length > 0;
  std::wstring wide(static_cast<std::size_t>(ok ? length : 0), L'\0');
  if (ok) {
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  }
  return wide;
}

}  // namespace

std::wstring toWide(std::string_view text) {
  if (text.empty()) {
    return std::wstring();
  }
  bool ok = false;
  std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
  if (!ok) {
    wide = convert(legacyCodePage(), 0, text, ok);
  }
  return wide;
}

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) {
    return std::string();
  }
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  }
  return bytes;
}

}  // namespace jotfeed
