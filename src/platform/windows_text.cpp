#include "platform/windows_text.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/characters.h"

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

void appendUtf16(std::wstring& wide, char32_t code) {
  if (code < 0x10000) {
    wide += static_cast<wchar_t>(code);
  } else {
    wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
    wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
}

}  // namespace

std::wstring toWide(std::string_view text) {
  // Asked once: the user's code page does not change while the program runs.
  static const UINT codePage = legacyCodePage();
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const TextCharacter character = readCharacter(text, at);
    if (character.isUtf8) {
      appendUtf16(wide, character.code);
    } else {
      // A byte of no UTF-8 sequence is read by itself: a folder typed in UTF-8 and a picture
      // name saved in the code page make one path.
      wchar_t unit = 0;
      const bool mapped = MultiByteToWideChar(codePage, 0, text.data() + at, 1, &unit, 1) == 1;
      wide += mapped ? unit : L'\uFFFD';
    }
    at += character.length;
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
