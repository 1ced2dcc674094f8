// Conversions at the edge between the program's byte texts and the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

// `text` as UTF-16: read as UTF-8 when it is valid UTF-8, otherwise in the system's legacy
// ANSI code page.
std::wstring toWide(std::string_view text);

// `text` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

}  // namespace jotfeed
