/*
 * Finds the host file or folder that a drive path names, matching its parts without regard to
 * case. Resolve starts from the longest prefix the cache knows, and ResolveFrom walks the rest
 * part by part, asking FindIn for the host spelling and keeping the directories it reaches for
 * later paths. Where the cache led astray, it is forgotten and the path is walked again from the
 * drive's folder. After a creation, removal or rename, Changed or Moved must be told the host
 * paths, so that the names kept for the folder follow it.
 */
#include "platform/posix/drive_namespace.h"

#include <dirent.h>
#include <errno.h>

#include <cctype>
#include <memory>

#include "platform/code_page.h"
#include "platform/name_order.h"
#include "platform/paths.h"
#include "platform/posix/errno_status.h"

namespace platform::posix {
namespace {

// The cast is needed because toupper is undefined for a negative char.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

bool IsValidName(const std::string& part) { return IsValidFileName(part); }

// Tries the exact spelling with one lstat before it reads the folder. Of several names that differ
// only in case, the first in name order wins, so the result does not depend on the order of
// readdir. An empty result means no match or, with readable false, a folder that could not be
// opened.
std::string FindEntry(const std::string& host_dir, const std::string& part, bool* readable) {
  const CodePage& cp = CodePage::Current();
  if (readable != nullptr) *readable = true;
  if (const std::optional<std::string> exact = cp.ToUtf8Exact(part)) {
    struct stat st;
    if (lstat((host_dir + "/" + *exact).c_str(), &st) == 0) return *exact;
  }
  std::unique_ptr<DIR, DirCloser> dir(opendir(host_dir.c_str()));
  if (!dir) {
    if (readable != nullptr) *readable = false;
    return "";
  }
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::optional<std::string> ansi = cp.FromUtf8(name);
    if (!ansi || !cp.SameText(*ansi, part)) continue;
    if (best.empty() || NameOrderLess(name, best)) best = name;
  }
  return best;
}

std::string DriveMap::Root(char drive) const {
  const auto it = drives_.find(Upper(drive));
  return it == drives_.end() ? "" : it->second;
}

// There are at most two walks: the second starts with known 0, where ResolveFrom never sets stale.
HostEntry DriveMap::Resolve(const DrivePath& path, const std::string& context) {
  std::string folder;
  const size_t known = cache_.Longest(path, path.parts.size(), folder);
  bool stale = false;
  if (known > 0) {
    HostEntry entry = ResolveFrom(path, known, folder, context, stale);
    if (!stale) return entry;
    cache_.Forget();
  }
  return ResolveFrom(path, 0, "", context, stale);
}

HostEntry DriveMap::ResolveFrom(const DrivePath& path, size_t known, const std::string& host,
                                const std::string& context, bool& stale) {
  HostEntry entry;
  entry.through_cache = known > 0;
  if (known == path.parts.size() && known > 0) {
    // The path is a directory resolved before; only its state is new.
    entry.host = host;
    stale = stat(host.c_str(), &entry.st) != 0 || !S_ISDIR(entry.st.st_mode);
    entry.exists = !stale;
    return entry;
  }
  if (known == 0) {
    entry.host = Root(path.drive);
    if (entry.host.empty()) {
      entry.status = Status::Error(kErrorPathNotFound, context + ": the drive does not exist");
      return entry;
    }
    struct stat root;
    if (stat(entry.host.c_str(), &root) != 0 || !S_ISDIR(root.st_mode)) {
      // A folder that is missing stands for a medium that is not inserted.
      entry.status = Status::Error(kErrorPathNotFound, context + ": the drive is not ready");
      return entry;
    }
    if (path.parts.empty()) {
      entry.exists = true;
      entry.st = root;
      return entry;
    }
  } else {
    entry.host = host;
  }
  const CodePage& cp = CodePage::Current();
  for (size_t i = known; i < path.parts.size(); ++i) {
    const std::string& part = path.parts[i];
    const bool last = i + 1 == path.parts.size();
    const std::optional<std::string> utf8 = cp.ToUtf8Exact(part);
    if (!IsValidName(part) || !utf8) {
      entry.status = Status::Error(kErrorInvalidName, context + ": invalid name");
      return entry;
    }
    bool readable = true;
    std::optional<struct stat> seen;
    std::string found = FindIn(entry.host, part, *utf8, readable, seen);
    const std::string parent = entry.host;
    // For a missing last part this is the path, in the spelling given, at which it could be
    // created; no error is set for it.
    entry.host = (parent == "/" ? "" : parent) + "/" + (found.empty() ? *utf8 : found);
    if (found.empty()) {
      // A cached folder that cannot be searched is not where it was.
      if (entry.through_cache && (!readable || !last)) stale = true;
      if (!last) {
        entry.status = Status::Error(kErrorPathNotFound, context + ": path not found");
      }
      return entry;
    }
    struct stat st;
    // FindIn may have the status already; a link, or a name found in a listing, still needs a
    // stat, which follows links.
    if (seen) {
      st = *seen;
    } else if (stat(entry.host.c_str(), &st) != 0) {
      stale = entry.through_cache && (errno == ENOENT || errno == ENOTDIR);
      // The name was found, so ENOENT means a dangling link or an entry gone since; in the middle
      // of a path it is reported as ENOTDIR.
      if (!last) entry.status = ErrnoToStatus(context, errno == ENOENT ? ENOTDIR : errno);
      return entry;
    }
    if (!last && !S_ISDIR(st.st_mode)) {
      stale = entry.through_cache;
      entry.status = Status::Error(kErrorPathNotFound, context + ": path not found");
      return entry;
    }
    // For C\a\b\f.txt the walk keeps C\a and C\a\b, so a later file beside it starts at its last
    // part.
    if (S_ISDIR(st.st_mode)) cache_.Keep(path, i + 1, entry.host);
    if (last) {
      entry.exists = true;
      entry.st = st;
    }
  }
  return entry;
}

// Returns the host spelling of part; an empty one means no match or, with readable false, a folder
// that could not be examined. Kept names are asked first. Without them one lstat tries exact, and
// only if that fails is the whole folder read.
std::string DriveMap::FindIn(const std::string& host_dir, const std::string& part,
                             const std::string& exact, bool& readable,
                             std::optional<struct stat>& seen) {
  const CodePage& cp = CodePage::Current();
  readable = true;
  struct stat folder;
  bool folder_known = false;
  const DirectoryCache::Names* names = nullptr;
  // Where the folder's names are kept, they answer for the exact spelling
  // too: a name that is missing costs one look at the folder.
  if (cache_.HasNames(host_dir)) {
    if (!FolderState(host_dir, folder)) {
      readable = false;
      return "";
    }
    folder_known = true;
    names = cache_.NamesOf(host_dir, folder);
    // Names from before someone else changed the folder are dropped at
    // once: a change of the run's own would otherwise stamp them current.
    if (names == nullptr) cache_.DropNames(host_dir);
  }
  if (names == nullptr) {
    struct stat st;
    if (lstat((host_dir + "/" + exact).c_str(), &st) == 0) {
      // A link's own status is not its target's, so seen stays empty and the caller calls stat.
      if (!S_ISLNK(st.st_mode)) seen = st;
      return exact;
    }
  }
  if (!folder_known && !FolderState(host_dir, folder)) {
    readable = false;
    return "";
  }
  DirectoryCache::Names read;
  if (names == nullptr) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(host_dir.c_str()));
    if (!dir) {
      readable = false;
      return "";
    }
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (const std::optional<std::string> ansi = cp.FromUtf8(name)) {
        read[cp.UpperCase(*ansi)].push_back(name);
      }
    }
    names = &read;
  }
  std::string best;
  if (const auto it = names->find(cp.UpperCase(part)); it != names->end()) {
    for (const std::string& name : it->second) {
      // With README and Readme both there, asking for Readme gets that one, while readme gets the
      // first of the two in name order.
      if (name == exact) {
        best = name;
        break;
      }
      if (best.empty() || NameOrderLess(name, best)) best = name;
    }
  }
  // Kept with the folder's state from before the search, so that a change
  // made while it was read shows as a change.
  if (names == &read) cache_.KeepNames(host_dir, folder, std::move(read));
  return best;
}

// While holding_ is set, the folder last looked at is held and asking for it again costs no stat.
// The held state must be reset once the run changes the folder, as Changed and Moved do.
bool DriveMap::FolderState(const std::string& host_dir, struct stat& st) {
  if (holding_ && held_ && held_->first == host_dir) {
    st = held_->second;
    return true;
  }
  if (stat(host_dir.c_str(), &st) != 0) return false;
  if (holding_) held_.emplace(host_dir, st);
  return true;
}

namespace {

// "/srv/data/a.txt" gives "/srv/data", and "/a.txt" gives "/" rather than an empty string.
std::string FolderOf(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

}  // namespace

void DriveMap::Changed(const std::string& host, bool added) {
  held_.reset();
  const std::string folder = FolderOf(host);
  if (!cache_.HasNames(folder)) return;
  const CodePage& cp = CodePage::Current();
  const std::string name = host.substr(host.find_last_of('/') + 1);
  const std::optional<std::string> ansi = cp.FromUtf8(name);
  struct stat st;
  // Without the name's key or the folder's new state the kept names cannot be brought up to date,
  // so they are dropped and read afresh when next needed.
  if (!ansi || stat(folder.c_str(), &st) != 0) {
    cache_.DropNames(folder);
    return;
  }
  cache_.ChangeName(folder, st, cp.UpperCase(*ansi), name, added);
}

void DriveMap::Moved(const std::string& from, const std::string& to) {
  held_.reset();
  const std::string folder = FolderOf(to);
  if (FolderOf(from) != folder || !cache_.HasNames(folder)) {
    Changed(from, false);
    Changed(to, true);
    return;
  }
  // Within one folder: one look at the folder for both names.
  const CodePage& cp = CodePage::Current();
  const std::string old_name = from.substr(from.find_last_of('/') + 1);
  const std::string new_name = to.substr(to.find_last_of('/') + 1);
  const std::optional<std::string> old_ansi = cp.FromUtf8(old_name);
  const std::optional<std::string> new_ansi = cp.FromUtf8(new_name);
  struct stat st;
  if (!old_ansi || !new_ansi || stat(folder.c_str(), &st) != 0) {
    cache_.DropNames(folder);
    return;
  }
  // The removal comes first: if both names are the same, the other order would leave the name out.
  cache_.ChangeName(folder, st, cp.UpperCase(*old_ansi), old_name, false);
  cache_.ChangeName(folder, st, cp.UpperCase(*new_ansi), new_name, true);
}

HostEntry DriveMap::KnownDirectory(const DrivePath& path) const {
  HostEntry entry;
  const size_t parts = path.parts.size();
  // A shorter match has already written to entry.host, so a fresh entry is returned instead of
  // this one.
  if (parts == 0 || cache_.Longest(path, parts, entry.host) != parts) return HostEntry{};
  entry.exists = true;
  entry.through_cache = true;
  entry.st.st_mode = S_IFDIR;  // all that is known of it
  return entry;
}

std::string DriveMap::ResolveDirectory(const DrivePath& path) {
  // Any failure becomes an empty result and its message is dropped, so the context can stay empty.
  const HostEntry entry = Resolve(path, "");
  if (!entry.status.ok() || !entry.exists || !S_ISDIR(entry.st.st_mode)) return "";
  return entry.host;
}

}  // namespace platform::posix
