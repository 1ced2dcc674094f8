#include "images/picture_folders.h"

#include <utility>

#include "platform/file_system.h"

namespace jotfeed {

FolderNames::FolderNames(const std::string& path, Settle settle) : settle_(std::move(settle)) {
  for (FolderItem& item : listFolder(path)) {
    items_.emplace(fileNameKey(item.name),
                   Item{item.isPlainFile ? Kind::PlainFile : Kind::Other, 0});
  }
}

bool FolderNames::has(const std::string& name) {
  const std::string key = fileNameKey(name);
  settle(key);
  return items_.contains(key);
}

bool FolderNames::hasPlainFileStartingWith(const std::string& prefix) {
  // A plain file answers the question at once; a pending name is settled only when no plain
  // file is found, and then the names are looked at again.
  const std::string keyPrefix = fileNameKey(prefix);
  for (;;) {
    std::string pending;
    bool anyPending = false;
    for (auto at = items_.lower_bound(keyPrefix);
         at != items_.end() && at->first.starts_with(keyPrefix); ++at) {
      if (at->second.kind == Kind::PlainFile) {
        return true;
      }
      if (!anyPending && at->second.kind == Kind::Pending) {
        pending = at->first;
        anyPending = true;
      }
    }
    if (!anyPending) {
      return false;
    }
    settle(pending);
  }
}

void FolderNames::addPlainFile(const std::string& name) {
  items_[fileNameKey(name)] = Item{Kind::PlainFile, 0};
}

void FolderNames::addOther(const std::string& name) {
  items_.try_emplace(fileNameKey(name), Item{Kind::Other, 0});
}

void FolderNames::addPending(const std::string& name, std::uint64_t ticket) {
  items_[fileNameKey(name)] = Item{Kind::Pending, ticket};
}

void FolderNames::notWritten(const std::string& name) {
  const auto found = items_.find(fileNameKey(name));
  if (found != items_.end() && found->second.kind == Kind::Pending) {
    items_.erase(found);
  }
}

void FolderNames::settle(const std::string& key) {
  auto found = items_.find(key);
  if (found != items_.end() && found->second.kind == Kind::Pending) {
    const std::uint64_t ticket = found->second.ticket;
    settle_(ticket);
    // Settling must decide the name; one left pending would be asked about forever.
    found = items_.find(key);
    if (found != items_.end() && found->second.kind == Kind::Pending &&
        found->second.ticket == ticket) {
      items_.erase(found);
    }
  }
}

FolderNames& PictureFolders::at(const std::string& path) {
  const std::string key = fileNameKey(path);
  auto found = folders_.find(key);
  if (found == folders_.end()) {
    found = folders_.try_emplace(key, path, settle_).first;
  }
  return found->second;
}

}  // namespace jotfeed
