/*
 * Composes test dumps and the text the program is expected to print, and rewrites printed text for
 * comparison. A dump is built in layers: dumpOf numbers the entries from 1, dumpEntry lays out
 * each one, and entryHeader begins it. Bodies and accounts are appended as given, so the caller
 * must end their lines.
 */
#include "support/program_text.h"

namespace jotfeed {

std::string entryHeader(std::string_view number) {
  const std::size_t width = 5;
  // The sizes are unsigned, so they are compared before subtracting: "12" gets three spaces, while
  // six characters get none and push the dashes one place right.
  const std::string padding(number.size() < width ? width - number.size() : 0, ' ');
  return "ENTRY" + padding + std::string(number) + kDashes + "\r\n";
}

std::string dumpEntry(int number, std::string_view date, std::string_view title,
                      std::string_view pictures, std::string_view body) {
  std::string text = entryHeader(std::to_string(number)) + "Date: " + std::string(date) + "\r\n";
  if (!pictures.empty()) {
    text += "Images: " + std::string(pictures) + "\r\n";
  }
  return text + "Title: " + std::string(title) + "\r\n\r\n" + std::string(body);
}

std::string dumpOf(const std::vector<DumpEntry>& entries) {
  std::string dump = "Saved pages\r\n";
  int number = 0;
  for (const DumpEntry& entry : entries) {
    // No pictures give an empty list, for which dumpEntry leaves out the "Images: " line.
    dump += dumpEntry(++number, entry.date, entry.title, pictureList(entry.pictures), entry.body);
  }
  return dump + kDumpEnd;
}

std::string pictureList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    list += (list.empty() ? "" : ",") + kPictureSite + name;
  }
  return list;
}

std::string trapLines(int lastEntryNumber) {
  return "Error: Unexpected failure\r\n"
         "Most recent entry: " +
         std::to_string(lastEntryNumber) +
         "\r\n"
         "Premature EOF?\r\n"
         "\r\n";
}

std::string afterStartSignal(const std::string& output) {
  const std::string signal = "Ready? Press any key to start!\r\n";
  const std::size_t at = output.find(signal);
  return at == std::string::npos ? "(no start signal in: " + output + ")"
                                 : output.substr(at + signal.size());
}

std::string printedPaths(std::string_view text) {
  std::string printed(text);
  for (char& c : printed) {
    if (c == '/') {
      c = kPathSeparator;
    }
  }
  return printed;
}

std::string pathsWithSlashes(std::string_view printed) {
  std::string text(printed);
  for (char& c : text) {
    // Where the separator is already "/", the text comes back unchanged.
    if (c == kPathSeparator) {
      c = '/';
    }
  }
  return text;
}

std::string completeLines(std::string_view feeds, std::string_view account) {
  // Only `feeds` has its slashes turned; a "/" in `account` stays.
  return "Complete!\r\nWrote to " + printedPaths(feeds) + "\r\n\r\n" + std::string(account);
}

}  // namespace jotfeed
