// What the entry folders of the picture tree hold, as far as this run knows: each folder is
// read from the disk once, on its first use, and then kept up to date with what the run adds.
// Thousands of entries of one month would otherwise read that month's folder thousands of
// times. Another process writing into the same tree is not seen here; creating every file
// only where nothing of its name is keeps its files safe all the same. Names are told apart as
// the file system tells them apart (on Windows, without regard to case); folders by which
// folder they are, however a path spells them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace jotfeed {

class PictureFolders;

class FolderNames {
 public:
  // Learns what the thumbnail being made under a pending name came to: written, or not.
  using AwaitOutcome = std::function<void(std::uint64_t ticket)>;

  // Lists the folder at `path` (ending without the separator); an absent folder holds nothing.
  FolderNames(const std::string& path, AwaitOutcome awaitOutcome);

  // Anything of that name: file, folder, link, hidden or not.
  bool has(const std::string& name);
  // A plain file (a regular file, not hidden) whose name begins with `prefix`.
  bool hasPlainFileStartingWith(const std::string& prefix);

  // A plain file this run created, or found in its way when it tried to create one.
  void addPlainFile(const std::string& name);
  // Something found in the way of a creation that is not a plain file.
  void addOther(const std::string& name);
  // A file whose outcome is still open: `awaitOutcome` is called with `ticket` before any question
  // whose answer depends on it, and must call written() or notWritten() for the name.
  void addPending(const std::string& name, std::uint64_t ticket);
  void written(const std::string& name) { addPlainFile(name); }
  void notWritten(const std::string& name);

  // The smallest number from which on a base number may be free, remembered per stem: what
  // was taken once stays taken, since names only go away while still pending.
  std::size_t& firstUntestedNumber(const std::string& stem) { return untested_[stem]; }

  // Whether this run has already made sure that the folder is there, so that the folder is
  // created (or found) once, not once per picture.
  bool isMade() const { return made_; }
  // Called once the folder is there; from then on every path to it leads to these names.
  void setMade();

 private:
  enum class Kind { PlainFile, Other, Pending };
  struct Item {
    Kind kind = Kind::Other;
    std::uint64_t ticket = 0;
  };
  void awaitOutcomeOf(const std::string& key);

  friend class PictureFolders;
  std::string path_;
  PictureFolders* folders_ = nullptr;  // the owner, told when the folder is made
  // By the names' keys (fileNameKey), sorted, so that names of one prefix lie together.
  std::map<std::string, Item> items_;
  std::map<std::string, std::size_t> untested_;
  AwaitOutcome awaitOutcome_;
  bool made_ = false;
};

// The folders of one run. A folder that is there is known by its identity, so that every path
// leading to it (a doubled separator, a ".", a link on the way; on Windows also another case)
// gives the same names, and a name taken or pending through one path is seen through all. A
// folder not there yet is known by its path's spelling until the run makes it. `identities`
// tells which folder a path leads to; it is the run's, shared with whoever else asks.
class PictureFolders {
 public:
  explicit PictureFolders(FileIdentities& identities,
                          FolderNames::AwaitOutcome awaitOutcome = nullptr)
      : awaitOutcome_(std::move(awaitOutcome)), identities_(identities) {}
  PictureFolders(const PictureFolders&) = delete;
  PictureFolders& operator=(const PictureFolders&) = delete;

  // The names of the folder at `path`; they live as long as this object.
  FolderNames& at(const std::string& path);

 private:
  friend class FolderNames;
  void made(FolderNames& names);

  FolderNames::AwaitOutcome awaitOutcome_;
  FileIdentities& identities_;
  std::deque<FolderNames> all_;  // every folder's names handed out, never moved or dropped
  std::map<std::pair<std::uint64_t, std::uint64_t>, FolderNames*> byIdentity_;
  std::map<std::string, FolderNames*> bySpelling_;  // path keys of folders found there
  std::map<std::string, FolderNames*> notThere_;    // path keys of folders not there when asked
};

}  // namespace jotfeed
