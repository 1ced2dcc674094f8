// Step-by-step versions of the looping body conversions, written the plain way: every search
// from the start of the text, every removal over the whole text, tags cut by recursion. Slow
// on purpose; randomised tests and fuzz targets compare the real functions against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/audience_rules.h"
#include "convert/markup_codes.h"
#include "convert/picture_codes.h"
#include "convert/text_cleaning.h"
#include "support/literal_characters.h"
#include "text/text.h"

namespace jotfeed::literal {

// Without bytes 0 to 31 and 127.
inline std::string stripControlChars(std::string_view text) {
  std::string t;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      t += c;
    }
  }
  return t;
}

// The characters a text stands for in a feed: the control bytes removed, then read from left
// to right, a well-formed UTF-8 sequence as its character and any other byte above 127 as its
// Windows-1252 character, without the characters a feed leaves out.
inline std::u32string feedCharacters(std::string_view text) {
  const std::string t = stripControlChars(text);
  std::u32string characters;
  for (std::size_t at = 0; at < t.size();) {
    const auto byte = static_cast<unsigned char>(t[at]);
    char32_t code = byte;
    std::size_t length = 1;
    if (byte > 127) {
      const Utf8Character sequence = utf8CharacterAt(std::string_view(t).substr(at));
      code = sequence.length != 0 ? sequence.code : windows1252Character(byte);
      length = sequence.length != 0 ? sequence.length : 1;
    }
    if (byte <= 127 || !isLeftOutOfFeeds(code)) {
      characters += code;
    }
    at += length;
  }
  return characters;
}

inline std::string escapeXml(std::string_view text) {
  std::string t = stripControlChars(text);
  t = replaceEvery(t, "&", "&amp;");
  t = replaceEvery(t, "<", "&lt;");
  t = replaceEvery(t, ">", "&gt;");
  t = replaceEvery(t, "'", "&apos;");
  t = replaceEvery(t, "\"", "&quot;");
  std::string result;
  for (const char32_t code : feedCharacters(t)) {
    result += utf8Of(code);
  }
  return result;
}

// Which angle brackets of `text` belong to tags, read from the left: a "<" opens a tag when an
// ASCII letter, "/" or "!" follows it; a ">" closes one when such a "<" stands before it with
// no ">" between them. A text of the same length: 't' at a tag's bracket, '.' elsewhere.
inline std::string tagBracketMarks(std::string_view text) {
  std::string marks(text.size(), '.');
  bool open = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    const bool startsTag =
        (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!';
    if (text[at] == '<' && startsTag) {
      marks[at] = 't';
      open = true;
    } else if (text[at] == '>') {
      marks[at] = open ? 't' : '.';
      open = false;
    }
  }
  return marks;
}

// The position of the first `bracket` of a tag, counting from 1; 0 when there is none.
inline int findTagBracket(std::string_view t, std::string_view marks, char bracket) {
  for (std::size_t at = 0; at < t.size(); ++at) {
    if (t[at] == bracket && marks[at] == 't') {
      return static_cast<int>(at) + 1;
    }
  }
  return 0;
}

// The rule's steps after the "<br>" replacement, on `t` whose tag brackets `marks` names; the
// other brackets take no part and stay where they are. Recursion depth is the number of tags.
inline std::string cutTags(const std::string& t, const std::string& marks) {
  int a = findTagBracket(t, marks, '<');
  const int b = findTagBracket(t, marks, '>');
  if (b > 0 && a > b) {
    a = 0;
  }
  const std::string tail = textFrom(t + " ", b + 1);
  const std::string tailMarks = textFrom(marks + ".", b + 1);
  std::string r;
  std::string rMarks;
  if (a == 0 && b == 0) {
    r = t;
    rMarks = marks;
  } else if (a == 1 && b == 0) {
  } else if (a <= 1 && b > 0) {
    r = tail;
    rMarks = tailMarks;
  } else if (b == 0) {
    r = textRange(t, 1, a - 1);
    rMarks = textRange(marks, 1, a - 1);
  } else {
    r = textRange(t, 1, a - 1) + tail;
    rMarks = textRange(marks, 1, a - 1) + tailMarks;
  }
  if (findTagBracket(r, rMarks, '>') + findTagBracket(r, rMarks, '<') > 1) {
    return cutTags(r, rMarks);
  }
  return trimBlanks(r);
}

// The brackets are told apart once, in the text after the "<br>" replacement. A later round
// needs no replacement: the text before the first tag holds no tag bracket, so cutting a tag
// never makes a new "<br>" of tag brackets.
inline std::string stripTags(std::string_view text) {
  const std::string t = replaceEvery(text, "<br>", " ");
  return cutTags(t, tagBracketMarks(t));
}

// Repeats: the first `opener`, the first `closer` from `offset` positions after it, and every
// copy of the text between them removed.
inline std::string removeDelimited(std::string text, std::string_view opener,
                                   std::string_view closer, int offset) {
  for (;;) {
    const int p = findText(text, opener, 1);
    if (p == 0) {
      return text;
    }
    const int q = findText(text, closer, p + offset);
    if (q == 0) {
      return text;
    }
    text = removeEvery(text, textRange(text, p, q + static_cast<int>(closer.size()) - 1));
  }
}

inline std::string absolutizeLinks(std::string text) {
  int pos = 1;
  for (int pass = 0; pass < 50; ++pass) {
    const int p = findText(text, "<a href=\"", pos);
    if (p == 0) {
      break;
    }
    pos = p + 1;
    const int q = findText(text, "\"", p + 9);
    if (q == 0) {
      break;
    }
    const std::string anchor = textRange(text, p, q);
    std::string address = trimBlanks(textRange(text, p + 9, q - 1));
    if (containsText(address, ":") || address.rfind("**", 0) == 0) {
      continue;
    }
    if (address.rfind("/", 0) == 0) {
      address = textFrom(address, 2);
    }
    text = replaceEvery(text, anchor, std::string(kSiteAnchorPrefix) + address + "\"");
  }
  return text;
}

inline std::string stripInternalLinks(std::string text) {
  int pos = 1;
  for (int pass = 0; pass < 50; ++pass) {
    const int p = findText(text, kSiteAnchorPrefix, pos);
    if (p == 0) {
      break;
    }
    pos = p + 1;
    const int q = findText(text, "</a>", p + 9);
    if (q == 0) {
      break;
    }
    const std::string anchor = textRange(text, p, q + 3);
    text = replaceEvery(text, anchor, textPiece(textPiece(anchor, ">", 2), "<", 1));
  }
  return text;
}

inline AudienceResult applyAudienceRules(std::string body, const AudienceSwitches& switches) {
  struct Rule {  // an empty text to remove removes nothing
    bool included;
    std::string_view trigger1, trigger2, removed1, removed2;
  };
  const Rule rules[] = {
      {switches.includeBlist1, "**BLIST1**", "**BLIST1**", "**BLIST1**", "**BLIST1END**"},
      {switches.includeBlist2, "**BLIST2**", "**BLIST2**", "**BLIST2**", "**BLIST2END**"},
      {switches.includeOkuOnly, "**OKUONLY**", "**OKUONLY**", "**OKUONLY**", ""},
      {switches.includeAdultYouth, "**ADULT**", "**YOUTH**", "**ADULT**", "**YOUTH**"},
  };
  for (const Rule& rule : rules) {
    if (!containsText(body, rule.trigger1) && !containsText(body, rule.trigger2)) {
      continue;
    }
    if (!rule.included) {
      return {false, body};
    }
    body = removeEvery(removeEvery(body, rule.removed1), rule.removed2);
  }
  if (containsText(body, "**USER") && !switches.includeUserDirectives) {
    return {false, body};
  }
  return {true, removeDelimited(body, "**USER", "END**", 0)};
}

inline std::string expandMarkupCodes(std::string body, const EntryPictures& pictures,
                                     std::string_view prefix) {
  for (const char* code : {"**TC**", "**NOTIME**", "**PIXBG**", "**NOLOCK**"}) {
    body = removeEvery(body, code);
  }
  body = replaceEvery(body, "**ALINK**", "<!--Link to entry-->");
  body = replaceEvery(body, "**LINK**", "<!--URL of entry-->");
  for (const char* opener :
       {"**BG", "**ONLINE", "**OFFLINE", "**RANDOM", "**MINUTES", "**COLORFADE", "**FAKEMINUTES"}) {
    body = removeDelimited(body, opener, "**", 2);
  }
  bool full = false, left = false, right = false;
  if (containsText(body, "**PIXFULL**")) {
    full = true;
    body = removeEvery(body, "**PIXFULL**");
  }
  if (containsText(body, "**PIXLEFT**")) {
    left = true;
    body = removeEvery(body, "**PIXLEFT**");
  }
  if (containsText(body, "**PIXRIGHT**")) {
    right = true;
    body = removeEvery(body, "**PIXRIGHT**");
  }
  const int count = static_cast<int>(pictures.exportedNames.size());
  if (containsText(body, "**PIX**") || !containsText(body, "**PIX")) {
    std::string gallery;
    for (int j = 1; j <= count; ++j) {
      const std::string a = pictureAddress(prefix, pictures, j);
      const std::string t = thumbnailAddress(prefix, pictures, j);
      gallery += full ? "<img src=\"" + a + "\" /> "
                      : "<a href=\"" + a + "\"><img src=\"" + t + "\" /></a> ";
    }
    const std::string align = left ? "left" : right ? "right" : "center";
    const std::string wrapped = "<p align=\"" + align + "\">" + trimBlanks(gallery) + "</p>";
    if (containsText(body, "**PIX**")) {
      return replaceEvery(body, "**PIX**", wrapped);
    }
    return body + "\r\n" + wrapped;
  }
  const std::string tail = left ? "align=\"left\" />" : right ? "align=\"right\" />" : "/>";
  const std::string tail2 = left    ? "align=\"left\" /></a>"
                            : right ? "align=\"right\" /></a>"
                                    : "/></a>";
  for (int j = 1; j <= count; ++j) {
    const std::string n = numberText(j);
    const std::string a = pictureAddress(prefix, pictures, j);
    const std::string image = "<img src=\"" + a + "\" " + tail;
    body = replaceEvery(body, "**PIX" + n + "FULL**", image);
    if (full) {
      body = replaceEvery(body, "**PIX" + n + "**", image);
    } else {
      body = replaceEvery(body, "**PIX" + n + "**",
                          "<a href=\"" + a + "\"><img src=\"" +
                              thumbnailAddress(prefix, pictures, j) + "\" " + tail2);
    }
    body = replaceEvery(body, "**PIX" + n + "LINK**", a);
  }
  return body;
}

// Each position's three numbered codes replaced over the whole text in turn, as the numbered
// loop of expandMarkupCodes above does it.
inline std::string replacePictureCodes(std::string body, std::size_t count,
                                       const PictureCodeText& textOf) {
  for (std::size_t j = 1; j <= count; ++j) {
    const std::string n = numberText(static_cast<std::int64_t>(j));
    body = replaceEvery(body, "**PIX" + n + "FULL**", textOf(j, PictureCodeKind::FullSize));
    body = replaceEvery(body, "**PIX" + n + "**", textOf(j, PictureCodeKind::Numbered));
    body = replaceEvery(body, "**PIX" + n + "LINK**", textOf(j, PictureCodeKind::Address));
  }
  return body;
}

// Up to `maxCount` tokens picked at random and joined: texts dense in the codes under test.
inline std::string randomTokens(std::mt19937& random, const std::vector<std::string_view>& tokens,
                                int maxCount) {
  std::uniform_int_distribution<int> count(0, maxCount);
  std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
  std::string text;
  for (int n = count(random); n > 0; --n) {
    text += tokens[pick(random)];
  }
  return text;
}

}  // namespace jotfeed::literal
