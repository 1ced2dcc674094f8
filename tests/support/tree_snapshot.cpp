/*
 * Walks a folder tree into a map from path to kind, size and content hash, and compares two such
 * maps. A caller takes one snapshot before a run and one after, from the same root, since items
 * are matched by their path alone. Times and permissions are not recorded, so a file rewritten
 * with the same bytes counts as unchanged.
 */
#include "support/tree_snapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace jotfeed {

namespace {

// FNV-1a, 64 bits: enough to tell changed bytes apart in a test.
std::uint64_t hashBytes(const char* data, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

constexpr std::uint64_t kHashStart = 14695981039346656037ull;

std::uint64_t hashFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = kHashStart;
  char buffer[1 << 16];
  // The last, short read fails but still leaves its bytes in the buffer, so gcount has to be asked
  // too: 70000 bytes come as 65536, then 4464 from a failed read, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    hash = hashBytes(buffer, static_cast<std::size_t>(in.gcount()), hash);
  }
  return hash;
}

bool liesInside(const std::string& path, const std::string& folder) {
  // The slash keeps sibling names apart: "out/a" lies inside "out", "output/a" does not, and
  // neither does "out" itself. A folder must be given without a trailing slash.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

TreeSnapshot snapshotTree(const std::string& root) {
  TreeSnapshot snapshot;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    TreeItem item;
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      item.kind = 'l';
      const std::string target = fs::read_symlink(path).string();
      item.hash = hashBytes(target.data(), target.size(), kHashStart);
    } else if (fs::is_directory(status)) {
      item.kind = 'd';
    } else if (fs::is_regular_file(status)) {
      item.kind = 'f';
      item.size = fs::file_size(path);
      item.hash = hashFile(path);
    }
    // Forward slashes on every platform, because liesInside looks for '/'.
    snapshot[fs::relative(path, root).generic_string()] = item;
  }
  return snapshot;
}

std::vector<std::string> treeFaults(const TreeSnapshot& before, const TreeSnapshot& after,
                                    const std::vector<std::string>& writableFolders,
                                    const std::vector<std::string>& rewritable) {
  std::vector<std::string> faults;
  auto isRewritable = [&](const std::string& path) {
    return std::find(rewritable.begin(), rewritable.end(), path) != rewritable.end();
  };
  for (const auto& [path, item] : before) {
    const auto now = after.find(path);
    if (now == after.end()) {
      faults.push_back("removed: " + path);
    } else if (now->second.kind != item.kind) {
      // Tested ahead of the rewritable list, which excuses new bytes but neither a removal nor a
      // change of kind.
      faults.push_back("changed kind: " + path);
    } else if ((now->second.size != item.size || now->second.hash != item.hash) &&
               !isRewritable(path)) {
      faults.push_back("changed: " + path);
    }
  }
  for (const auto& entry : after) {
    const std::string& path = entry.first;
    if (before.count(path) != 0 || isRewritable(path)) {
      continue;
    }
    const bool inside =
        std::any_of(writableFolders.begin(), writableFolders.end(),
                    [&](const std::string& folder) { return liesInside(path, folder); });
    if (!inside) {
      faults.push_back("created outside the output folders: " + path);
    }
  }
  return faults;
}

}  // namespace jotfeed
