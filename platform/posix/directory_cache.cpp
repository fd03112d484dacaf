/*
 * Remembers which host folder a drive path led to, and which names a host folder held in a given
 * state. Folder answers are handed out unchecked, so their user must test them; names are handed
 * out only if the folder's status still equals the one stored with them.
 */
#include "platform/posix/directory_cache.h"

#include <algorithm>

namespace platform::posix {
namespace {

// Beyond these the cache starts over: a run over more folders or names
// pays for reading them again, nothing more, and memory stays bounded.
constexpr size_t kMostFolders = 4096;
constexpr size_t kMostNames = 65536;

}  // namespace

// Drive C with the parts "ab" and "c" gives C\ab\c, which the separators keep apart from "a" and
// "bc".
std::string DirectoryCache::Key(const DrivePath& path, size_t parts) {
  std::string key(1, path.drive);
  for (size_t i = 0; i < parts; ++i) key += "\\" + path.parts[i];
  return key;
}

// Tries the longest prefix first and drops one part a round; host is written only on a hit.
size_t DirectoryCache::Longest(const DrivePath& path, size_t parts, std::string& host) const {
  if (folders_.empty()) return 0;
  for (size_t n = parts; n > 0; --n) {
    const auto it = folders_.find(Key(path, n));
    if (it != folders_.end()) {
      host = it->second;
      return n;
    }
  }
  return 0;
}

void DirectoryCache::Keep(const DrivePath& path, size_t parts, const std::string& host) {
  if (parts == 0) return;
  if (folders_.size() >= kMostFolders) folders_.clear();
  folders_[Key(path, parts)] = host;
}

bool DirectoryCache::Same(const Listing& listing, const struct stat& st) {
  return listing.device == st.st_dev && listing.inode == st.st_ino &&
         listing.changed.tv_sec == st.st_mtim.tv_sec &&
         listing.changed.tv_nsec == st.st_mtim.tv_nsec;
}

const DirectoryCache::Names* DirectoryCache::NamesOf(const std::string& host_dir,
                                                     const struct stat& st) const {
  const auto it = listings_.find(host_dir);
  return it != listings_.end() && Same(it->second, st) ? &it->second.names : nullptr;
}

void DirectoryCache::KeepNames(const std::string& host_dir, const struct stat& st, Names names) {
  // With 60000 counted, 10000 more would pass 65536: all listings go and the new one is kept
  // alone.
  if (names_kept_ + names.size() > kMostNames) {
    listings_.clear();
    names_kept_ = 0;
    if (names.size() > kMostNames) return;
  }
  names_kept_ += names.size();
  Listing& listing = listings_[host_dir];
  listing = Listing{st.st_dev, st.st_ino, st.st_mtim, std::move(names)};
}

void DirectoryCache::ChangeName(const std::string& host_dir, const struct stat& st,
                                const std::string& key, const std::string& name, bool added) {
  const auto it = listings_.find(host_dir);
  if (it == listings_.end()) return;
  Listing& listing = it->second;
  std::vector<std::string>& spellings = listing.names[key];
  const auto at = std::find(spellings.begin(), spellings.end(), name);
  if (added && at == spellings.end()) {
    spellings.push_back(name);
    ++names_kept_;
  } else if (!added && at != spellings.end()) {
    spellings.erase(at);
  }
  // The lookup by key above adds an empty entry for an unknown key, which must not stay.
  if (spellings.empty()) listing.names.erase(key);
  // Without the folder's new state, the run's own change would make Same fail at the next look.
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.changed = st.st_mtim;
}

}  // namespace platform::posix
