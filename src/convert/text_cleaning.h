// Making entry texts fit for an RSS file: escaping, reducing titles to plain text, and
// rewriting the links of an entry's body. The link steps take the body over and edit it where
// it stands, so that a long body is held once, plus a copy only while a step lengthens it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace jotfeed {

inline constexpr std::string_view kSiteBaseAddress = "https://www.oku-diary.example";
inline constexpr std::string_view kSiteAnchorPrefix = "<a href=\"https://www.oku-diary.example/";

// Without bytes 0 to 31 and 127.
std::string stripControlChars(std::string_view text);

// UTF-8 without bytes 0 to 31 and 127, with & < > ' " written as entities. Read from left to
// right once the control bytes are gone, a well-formed UTF-8 sequence stays as it stands and
// any other byte beyond ASCII is written as its Windows-1252 character in UTF-8. The C1
// controls, U+FFFE, U+FFFF and the five bytes Windows-1252 leaves unnamed are left out.
std::string escapeXml(std::string_view text);

// Receives a text piece by piece; each piece is valid only during the call.
using TextSink = std::function<void(std::string_view piece)>;

// What escapeXml gives, handed to `write` piece by piece so that it is never held whole: long
// runs of plain bytes as they stand in `text`, the rest gathered 64 KiB at a time. An empty
// result gives no piece.
void writeEscapedXml(std::string_view text, const TextSink& write);

// Without HTML tags (one at a time, first tag first) and without outer blanks. A "<" starts a
// tag only before an ASCII letter, "/" or "!", and a ">" ends one only after such a "<" with no
// ">" between them; every other angle bracket is text and stays ("a <= b", "one > two").
std::string stripTags(std::string_view text);

// Relative addresses of the first 50 anchors made to point into the diary site.
std::string absolutizeLinks(std::string text);

// The first forum-link code, and every copy of it, replaced by a notice.
std::string replaceForumLinks(std::string text);

// Site anchors among the first 50 found replaced by their link text.
std::string stripInternalLinks(std::string text);

}  // namespace jotfeed
