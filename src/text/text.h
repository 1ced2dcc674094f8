// Byte-string operations the rest of the program is written in. A text is a std::string of raw
// bytes: no encoding, no locale. Positions count from 1, as the behaviour is described; every
// function returns a new value and leaves its arguments as they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jotfeed {

// Position of the first `sought` at or after `start`, counting from 1; 0 when there is none.
// A `start` below 1 searches from the beginning.
int findText(std::string_view text, std::string_view sought, int start = 1);

// True when `sought` occurs anywhere in `text`.
bool containsText(std::string_view text, std::string_view sought);

// `text` with every `old` replaced, searching left to right and never inside a replacement.
// An empty `old` leaves the text unchanged.
std::string replaceEvery(std::string_view text, std::string_view old, std::string_view replacement);

// `replaceEvery` with the empty replacement.
std::string removeEvery(std::string_view text, std::string_view old);

// Keeps only the bytes that are in `set`, in their order.
std::string keepOnly(std::string_view text, std::string_view set);

// Drops every byte that is in `set`.
std::string dropAll(std::string_view text, std::string_view set);

// Without the blanks (byte 32 only) at both ends; tabs stay.
std::string trimBlanks(std::string_view text);

// A to Z become a to z; every other byte, those above 127 included, stays.
std::string lowerCase(std::string_view text);

// True when `a` and `b` are equal once both are in lowerCase.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// Characters `from` to `to` (1-based, inclusive), or as many of them as the text has.
std::string textRange(std::string_view text, int from, int to);

// Characters from position `from` (1-based) to the end; empty when `from` lies beyond the end.
std::string textFrom(std::string_view text, int from);

// The value of the number at the start of the text: leading blanks, tabs and line feeds are
// skipped; "&H", "&O"/"&Q", "&B" and a bare "&" read whole numbers in base 16, 8, 2 and 8 of
// any size; otherwise a decimal number with an optional sign, point and E or D exponent.
// Reading stops at the first byte that cannot continue the number; no number gives 0.
double leadingNumber(std::string_view text);

// The nearest whole number, halves to the even neighbour; outside the 32-bit range (or not a
// number) it is -2147483648.
std::int32_t roundWhole(double value);

// `roundWhole(leadingNumber(text))`: how every whole number is read from a text.
std::int32_t wholeNumber(std::string_view text);

// Piece `n` (from 1) of `text` cut at every `separator` (non-empty); empty pieces count, and a
// piece beyond the last is the empty text.
std::string textPiece(std::string_view text, std::string_view separator, int n);

// Every byte above 127 written as "%" and two upper-case hex digits ("%C3%A9"); every other
// byte as it stands.
std::string percentEncodedBeyondAscii(std::string_view text);

// Decimal digits, "-" first when negative, no blank and no leading zeros.
std::string numberText(std::int64_t value);

}  // namespace jotfeed
