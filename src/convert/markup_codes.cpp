/*
 * Expands a body in a fixed order: plain site codes, codes with an argument, layout switches, then
 * pictures. Each step sees the text as the steps before left it, so the order decides what becomes
 * of codes that overlap or that a cut joins. The pictures take one of two ways, a gallery of them
 * all or a replacement of the numbered codes, and both build their addresses with pictureAddress
 * and thumbnailAddress.
 */
#include "convert/markup_codes.h"

#include <cstddef>
#include <string>

#include "convert/picture_codes.h"
#include "convert/text_edits.h"
#include "images/thumbnail.h"
#include "text/text.h"

namespace jotfeed {

namespace {

// `left` and `right` may both be set; the code that reads them tests `left` first, so it wins.
struct LayoutSwitches {
  bool full = false;
  bool left = false;
  bool right = false;
};

// Removes every `code` when the body holds one, and tells whether it did.
bool takeSwitch(std::string& body, std::string_view code, ScratchCopy& scratch) {
  if (!containsText(body, code)) {
    return false;
  }
  replaceEveryInPlace(body, code, "", scratch);
  return true;
}

std::string wrapGallery(std::string_view gallery, const LayoutSwitches& layout) {
  std::string_view opening = "<p align=\"center\">";
  if (layout.left) {
    opening = "<p align=\"left\">";
  } else if (layout.right) {
    opening = "<p align=\"right\">";
  }
  std::string wrapped(opening);
  // Drops the blank that expandGallery leaves after the last picture. Without pictures the
  // paragraph is empty but still written.
  wrapped += trimBlanks(gallery);
  wrapped += "</p>";
  return wrapped;
}

std::string expandGallery(std::string body, const EntryPictures& pictures, std::string_view prefix,
                          const LayoutSwitches& layout, ScratchCopy& scratch) {
  std::string gallery;
  for (std::size_t j = 1; j <= pictures.exportedNames.size(); ++j) {
    const int position = static_cast<int>(j);
    if (layout.full) {
      gallery += "<img src=\"" + pictureAddress(prefix, pictures, position) + "\" /> ";
    } else {
      gallery += "<a href=\"" + pictureAddress(prefix, pictures, position) + "\"><img src=\"" +
                 thumbnailAddress(prefix, pictures, position) + "\" /></a> ";
    }
  }
  const std::string wrapped = wrapGallery(gallery, layout);
  // Each "**PIX**" gets the whole gallery; without one the gallery goes to the end, after a line
  // break.
  if (containsText(body, "**PIX**")) {
    replaceEveryInPlace(body, "**PIX**", wrapped, scratch);
    return body;
  }
  body += "\r\n";
  body += wrapped;
  return body;
}

std::string expandNumbered(std::string_view body, const EntryPictures& pictures,
                           std::string_view prefix, const LayoutSwitches& layout) {
  std::string_view tail = "/>";
  std::string_view linkTail = "/></a>";
  if (layout.left) {
    tail = "align=\"left\" />";
    linkTail = "align=\"left\" /></a>";
  } else if (layout.right) {
    tail = "align=\"right\" />";
    linkTail = "align=\"right\" /></a>";
  }
  // Gives the text for one code of position j, counted from 1. The Address kind is settled first,
  // so the full-size switch does not affect it; that switch turns the remaining codes into plain
  // full-size images instead of linked thumbnails.
  const auto textOf = [&](std::size_t j, PictureCodeKind kind) {
    const int position = static_cast<int>(j);
    const std::string address = pictureAddress(prefix, pictures, position);
    if (kind == PictureCodeKind::Address) {
      return address;
    }
    if (kind == PictureCodeKind::FullSize || layout.full) {
      return "<img src=\"" + address + "\" " + std::string(tail);
    }
    return "<a href=\"" + address + "\"><img src=\"" +
           thumbnailAddress(prefix, pictures, position) + "\" " + std::string(linkTail);
  };
  return replacePictureCodes(body, pictures.exportedNames.size(), textOf);
}

}  // namespace

// `position` counts from 1; 0 or a number past the last name makes at() throw. No slash is put
// after the prefix: "p" and "2001/02" give "p2001/02/".
std::string pictureAddress(std::string_view prefix, const EntryPictures& pictures, int position) {
  std::string address(prefix);
  address += pictures.folder;
  address += '/';
  address +=
      percentEncodedBeyondAscii(pictures.exportedNames.at(static_cast<std::size_t>(position - 1)));
  return address;
}

std::string thumbnailAddress(std::string_view prefix, const EntryPictures& pictures, int position) {
  const std::string& name = pictures.exportedNames.at(static_cast<std::size_t>(position - 1));
  std::string address(prefix);
  address += pictures.folder;
  address += '/';
  // The thumbnail's name is made from the exported name as it is and encoded only afterwards.
  address += percentEncodedBeyondAscii(thumbnailFileName(name));
  return address;
}

std::string expandMarkupCodes(std::string body, const EntryPictures& pictures,
                              std::string_view prefix) {
  {
    // The body's former copy goes with this room, before the removals below build indexes of
    // their own.
    ScratchCopy scratch;
    // Codes that mean something only on the site's own pages.
    for (const std::string_view code : {"**TC**", "**NOTIME**", "**PIXBG**", "**NOLOCK**"}) {
      replaceEveryInPlace(body, code, "", scratch);
    }
    replaceEveryInPlace(body, "**ALINK**", "<!--Link to entry-->", scratch);
    replaceEveryInPlace(body, "**LINK**", "<!--URL of entry-->", scratch);
  }
  // Codes with an argument run from their opener through the next "**"; an opener left open
  // stays, with every later copy of it.
  for (const std::string_view opener :
       {"**BG", "**ONLINE", "**OFFLINE", "**RANDOM", "**MINUTES", "**COLORFADE", "**FAKEMINUTES"}) {
    // Offset 2 steps over the opener's own stars. The order of the openers shows in the result: in
    // "**COLORFADE red **BG x**" the BG code goes first and leaves "**COLORFADE red " open,
    // whereas COLORFADE first would cut through the second pair of stars and leave "BG x**".
    removeDelimitedCodes(body, opener, "**", 2);
  }
  ScratchCopy scratch;
  LayoutSwitches layout;
  // The switches start with "**PIX" themselves, so they must be gone before the tests below.
  // Otherwise a body holding only "**PIXFULL**" would count as one with numbered codes and get no
  // gallery.
  layout.full = takeSwitch(body, "**PIXFULL**", scratch);
  layout.left = takeSwitch(body, "**PIXLEFT**", scratch);
  layout.right = takeSwitch(body, "**PIXRIGHT**", scratch);
  // A "**PIX" that is not "**PIX**" rules out the gallery even when it names no picture: with one
  // picture, a body of "**PIX2**" stays as it is.
  if (containsText(body, "**PIX**") || !containsText(body, "**PIX")) {
    return expandGallery(std::move(body), pictures, prefix, layout, scratch);
  }
  return expandNumbered(body, pictures, prefix, layout);
}

}  // namespace jotfeed
