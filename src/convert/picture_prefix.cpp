/*
 * Decides from a prefix's last byte alone whether a slash must be added.
 */
#include "convert/picture_prefix.h"

namespace jotfeed {

namespace {

bool endsInsideAName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string withFolderSlash(std::string_view prefix) {
  std::string folder(prefix);
  // The empty test comes first, because back() on an empty string is undefined.
  if (!folder.empty() && endsInsideAName(folder.back())) {
    folder += '/';
  }
  return folder;
}

}  // namespace jotfeed
