// What a folder tree holds, taken before and after a run, so that a test can check that the
// run changed nothing outside the folders it was given and removed nothing anywhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jotfeed {

struct TreeItem {
  char kind = '?';         // 'f' file, 'd' folder, 'l' link, '?' anything else
  std::uint64_t size = 0;  // files only
  std::uint64_t hash = 0;  // of a file's bytes, or a link's target
};

// Every item under `root` (not following links), by its path relative to `root`.
using TreeSnapshot = std::map<std::string, TreeItem>;

TreeSnapshot snapshotTree(const std::string& root);

// What breaks the rule between two snapshots: an item that vanished or changed its kind, a
// file whose bytes changed (unless it is one of `rewritable`), and a new item that lies
// neither inside one of `writableFolders` nor is one of `rewritable`. Paths are relative to
// the snapshots' root; one line per fault, none when the rule holds.
std::vector<std::string> treeFaults(const TreeSnapshot& before, const TreeSnapshot& after,
                                    const std::vector<std::string>& writableFolders,
                                    const std::vector<std::string>& rewritable);

}  // namespace jotfeed
