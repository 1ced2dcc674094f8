// The program's own text formats, for tests: dumps to feed it, and the fixed lines and paths as
// it prints them. Written once here so that every test builds its input and reads its output
// alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace jotfeed {

// The 60 hyphens that end a dump's header lines.
inline const std::string kDashes(60, '-');

// The line that ends a dump's data.
inline const std::string kDumpEnd = "ENDOFILE" + kDashes + "\r\n";

// The address under which the pictures of test dumps lie on the site.
inline const std::string kPictureSite = "http://pics.oku-diary.example/";

// A header line with `number` written as given, right-aligned in the five bytes after "ENTRY".
std::string entryHeader(std::string_view number);

// One entry of a dump: its header, the date, the picture list when there is one, the title, a
// blank line and `body`, whole lines each ending in CR LF.
std::string dumpEntry(int number, std::string_view date, std::string_view title,
                      std::string_view pictures = "", std::string_view body = "Text.\r\n");

struct DumpEntry {
  std::string date;
  std::string title;
  std::vector<std::string> pictures;  // file names, each an address under kPictureSite
  std::string body = "Text.\r\n";     // whole lines, each ending in CR LF
};

// A whole dump: a line of page text, `entries` numbered from 1, and the end line.
std::string dumpOf(const std::vector<DumpEntry>& entries);

// The file names as a dump's picture list: each under kPictureSite, separated by ",".
std::string pictureList(const std::vector<std::string>& names);

// The banner that opens every run.
inline const std::string kBanner =
    "JOTFEED - This utility converts OKU page dumps into RSS feeds and\r\n"
    "          renames / reformats images as well\r\n"
    "\r\n"
    "Info at: https://jotfeed.example\r\n"
    "\r\n";

// The lines of the error trap, naming the last entry header read.
std::string trapLines(int lastEntryNumber);

// What the program printed after "Ready? Press any key to start!", or a note saying that it
// never got there, followed by all it printed.
std::string afterStartSignal(const std::string& output);

// The separator the program puts between folder names in the paths it prints and takes in
// answers.
inline const std::string kSep(1, kPathSeparator);

// `text` with every "/" turned into that separator: for paths written with "/" between folder
// names, and for lines whose only "/" are such separators.
std::string printedPaths(std::string_view text);

// `printed` with every separator turned into "/", the reverse of printedPaths: for comparing
// what the program printed with a file written on POSIX.
std::string pathsWithSlashes(std::string_view printed);

// The last lines of a run that wrote its feeds: `feeds` is the name of the feed files in their
// folder, written with "/" as printedPaths takes it and "*" for the file's number; `account`
// the three lines of the run's account after them, each ending in CR LF.
std::string completeLines(std::string_view feeds, std::string_view account);

}  // namespace jotfeed
