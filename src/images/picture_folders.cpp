/*
 * Answers whether a name is taken in a folder from a map that starts as one disk listing and then
 * takes in what the run reports. A question that meets a pending name first goes through
 * awaitOutcomeOf, whose callback settles the name in the same map. PictureFolders::at picks the
 * map for a path, by identity when the folder exists and by spelling when it does not; setMade
 * later ties a map of the second sort to its identity.
 */
#include "images/picture_folders.h"

#include <optional>
#include <utility>

#include "platform/file_system.h"

namespace jotfeed {

FolderNames::FolderNames(const std::string& path, AwaitOutcome awaitOutcome)
    : path_(path), awaitOutcome_(std::move(awaitOutcome)) {
  for (FolderItem& item : listFolder(path)) {
    items_.emplace(fileNameKey(item.name),
                   Item{item.isPlainFile ? Kind::PlainFile : Kind::Other, 0});
  }
}

bool FolderNames::has(const std::string& name) {
  const std::string key = fileNameKey(name);
  awaitOutcomeOf(key);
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
        // Copied, because settling may erase the entry that owns this key.
        pending = at->first;
        anyPending = true;
      }
    }
    if (!anyPending) {
      return false;
    }
    // Settles one name per round: with only "t-b-1.jpg" pending, prefix "t-b" asks for its ticket,
    // then the rescan finds a plain file or nothing.
    awaitOutcomeOf(pending);
  }
}

void FolderNames::addPlainFile(const std::string& name) {
  items_[fileNameKey(name)] = Item{Kind::PlainFile, 0};
}

void FolderNames::addOther(const std::string& name) {
  // Keeps an existing entry, so a plain or pending name is not downgraded to Other.
  items_.try_emplace(fileNameKey(name), Item{Kind::Other, 0});
}

void FolderNames::addPending(const std::string& name, std::uint64_t ticket) {
  items_[fileNameKey(name)] = Item{Kind::Pending, ticket};
}

void FolderNames::notWritten(const std::string& name) {
  const auto found = items_.find(fileNameKey(name));
  // Only a pending entry may go; a listed or created file keeps its name taken.
  if (found != items_.end() && found->second.kind == Kind::Pending) {
    items_.erase(found);
  }
}

void FolderNames::awaitOutcomeOf(const std::string& key) {
  auto found = items_.find(key);
  if (found != items_.end() && found->second.kind == Kind::Pending) {
    // Read before the call, since the callback may change or erase the entry; for the same reason
    // the name is looked up again afterwards.
    const std::uint64_t ticket = found->second.ticket;
    awaitOutcome_(ticket);
    // Settling must decide the name; one left pending would be asked about forever.
    found = items_.find(key);
    if (found != items_.end() && found->second.kind == Kind::Pending &&
        found->second.ticket == ticket) {
      items_.erase(found);
    }
  }
}

void FolderNames::setMade() {
  made_ = true;
  if (folders_ != nullptr) {
    folders_->made(*this);
  }
}

FolderNames& PictureFolders::at(const std::string& path) {
  const std::string key = fileNameKey(path);
  if (const auto found = bySpelling_.find(key); found != bySpelling_.end()) {
    return *found->second;
  }
  const auto add = [&]() -> FolderNames* {
    FolderNames& names = all_.emplace_back(path, awaitOutcome_);
    names.folders_ = this;
    return &names;
  };
  const std::optional<FileIdentity> identity = identities_.of(path);
  if (!identity) {
    // A reference to the map's slot, null when new, so assigning through it also records the names
    // for the next call.
    FolderNames*& names = notThere_[key];
    if (names == nullptr) {
      names = add();
    }
    return *names;
  }
  // The names of a folder made by this run through another path are those it was made with.
  FolderNames*& names = byIdentity_[{identity->device, identity->number}];
  if (names == nullptr) {
    names = add();
  }
  bySpelling_.emplace(key, names);
  // Only the spelling entry goes; the names stay in all_, so references handed out earlier remain
  // valid.
  notThere_.erase(key);
  return *names;
}

void PictureFolders::made(FolderNames& names) {
  const std::optional<FileIdentity> identity = identities_.of(names.path_);
  if (identity) {
    // If the identity already has names, those stay in place.
    byIdentity_.try_emplace({identity->device, identity->number}, &names);
  }
}

}  // namespace jotfeed
