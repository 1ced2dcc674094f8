// Conversions at the edge between the program's byte texts and the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace jotfeed {

// `text` as UTF-16, read from left to right: each well-formed UTF-8 sequence is its character,
// each other byte is read by itself in the user's ANSI code page.
std::wstring toWide(std::string_view text);

// `text` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

}  // namespace jotfeed
