// The numbered picture codes of a body replaced position by position, in time that grows as
// n log n with the body and the text put in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace jotfeed {

// The three numbered codes of a position, in the order in which they are replaced.
enum class PictureCodeKind { FullSize, Numbered, Address };

// The text that replaces the code of `kind` for picture `position` (from 1).
using PictureCodeText = std::function<std::string(std::size_t position, PictureCodeKind kind)>;

// For each position from 1 to `count`, in increasing order: every "**PIX" n "FULL**", then
// every "**PIX" n "**", then every "**PIX" n "LINK**" replaced by its text, n being the
// position in decimal. Each replacement is made over the whole text as it is by then, left to
// right and not overlapping, never searching inside the text it puts in; a later one finds
// what an earlier one put in.
std::string replacePictureCodes(std::string_view body, std::size_t count,
                                const PictureCodeText& textOf);

}  // namespace jotfeed
