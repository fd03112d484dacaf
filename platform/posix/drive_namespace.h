// Drive paths on the host: the mapping of an expanded drive path
// (platform/drive_path.h) onto a host folder with each component matched
// without regard to case when no exact match exists.
#ifndef VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_
#define VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drive_path.h"
#include "platform/posix/directory_cache.h"
#include "platform/status.h"

namespace platform::posix {

using platform::DrivePath;
using platform::ExpandDrivePath;
using platform::JoinDrivePath;
using platform::SplitDrivePath;

// True when part can be the name of a file or directory on the drives
// (no wildcard, no character that Windows refuses in names).
bool IsValidName(const std::string& part);

// Where a drive path lies on the host.
struct HostEntry {
  Status status;     // not ok when the path cannot name an entry at all
  std::string host;  // host path (UTF-8): the existing spelling, else the given one
  bool exists = false;
  struct stat st {};  // valid when exists
  // The folder above came from the directory cache: an operation that finds
  // it missing should forget the cache and resolve the path afresh.
  bool through_cache = false;
};

class DriveMap final {
 public:
  explicit DriveMap(std::map<char, std::string> drives) : drives_(std::move(drives)) {}

  // The host folder of a drive; empty when the drive is not mapped.
  std::string Root(char drive) const;
  // Resolves every part; the directories on the way must exist (else
  // kErrorPathNotFound), each part must be a valid name (else
  // kErrorInvalidName), the last one need not exist. context names the
  // path in errors. Directories resolved before are taken from the cache;
  // when the cache's answer fails on the way, the path is resolved afresh.
  HostEntry Resolve(const DrivePath& path, const std::string& context);
  // Resolves a directory part by part; "" when one is missing.
  std::string ResolveDirectory(const DrivePath& path);
  // Drops every directory resolved so far: after a removal or a rename, and
  // when an answer from the cache turned out wrong.
  void Forget() {
    cache_.Forget();
    held_.reset();
  }
  // A directory resolved before, taken from the cache without a look at it
  // (only its host folder is known); one that does not exist when it is not
  // known. A user that finds it missing forgets the cache.
  HostEntry KnownDirectory(const DrivePath& path) const;
  // While held (one operation that looks up two names of one folder), a
  // folder's state is looked at once, until the run itself changes it.
  void HoldFolderStates(bool hold) {
    holding_ = hold;
    held_.reset();
  }
  // The run itself created (added) or removed the entry at host path.
  void Changed(const std::string& host, bool added);
  // The run itself moved the entry at host path from to host path to.
  void Moved(const std::string& from, const std::string& to);

 private:
  // Resolves the parts from index known on, below the folder host of the
  // parts before it (the drive's root when known is 0). Sets stale when a
  // folder from the cache is not there any more.
  HostEntry ResolveFrom(const DrivePath& path, size_t known, const std::string& host,
                        const std::string& context, bool& stale);
  // FindEntry through the names of host_dir kept from an earlier search,
  // while the folder has not changed since; exact is part as the host
  // spells it. seen receives the status of an exact name that is no
  // symbolic link, which needs no further look.
  std::string FindIn(const std::string& host_dir, const std::string& part, const std::string& exact,
                     bool& readable, std::optional<struct stat>& seen);

  // The state of host folder host_dir, or the one held; false when it
  // cannot be looked at.
  bool FolderState(const std::string& host_dir, struct stat& st);

  std::map<char, std::string> drives_;
  DirectoryCache cache_;
  bool holding_ = false;
  std::optional<std::pair<std::string, struct stat>> held_;
};

// The existing entry of directory host_dir whose name equals part (ANSI)
// without regard to case: the exact spelling when it exists, else the first
// match in search order; empty when none matches. readable, when given,
// tells whether host_dir could be searched at all.
std::string FindEntry(const std::string& host_dir, const std::string& part,
                      bool* readable = nullptr);

}  // namespace platform::posix

#endif  // VASTOR_PLATFORM_POSIX_DRIVE_NAMESPACE_H_
